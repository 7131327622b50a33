#pragma once

#include <QLabel>

namespace kavro {

class SearchIndexProgress;

// "Готовим поиск товаров: 42 %" under a goods search while the search index is being built;
// hidden, taking no room, at every other time.
class SearchIndexLabel : public QLabel {
    Q_OBJECT
public:
    explicit SearchIndexLabel(SearchIndexProgress& progress, QWidget* parent = nullptr);

private:
    void refresh();

    SearchIndexProgress& progress_;
};

}  // namespace kavro
