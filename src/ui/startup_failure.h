#pragma once

#include <QWidget>
#include <exception>

#include "ui/startup_progress.h"

namespace kavro {

// The window shown in place of the whole application when start-up failed, in the program's
// theme: the heading, the error's full text (a common database failure explained first in
// Russian) and, folded away, the technical details (the kind of error, the step and the
// database file). It offers no way on.
class StartupFailure : public QWidget {
    Q_OBJECT
public:
    StartupFailure(const std::exception_ptr& error, const StartupProgress& progress, QWidget* parent = nullptr);

    QString errorText() const { return errorText_; }
    QString details() const { return details_; }

private:
    QString errorText_;
    QString details_;
};

}  // namespace kavro
