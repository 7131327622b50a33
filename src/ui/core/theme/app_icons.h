/*
 * Declares the closed set of icon kinds the program draws, and one static factory that turns a
 * kind, a colour and a fill choice into a QIcon. Callers name an icon only through this
 * enumeration.
 */
#pragma once

#include <QColor>
#include <QIcon>

namespace kavro {

// The program's own small line icons, each in an outlined and a filled variant.
class AppIcons {
public:
    enum class Kind {
        dashboard,
        pointOfSale,
        box,
        document,
        shelf,
        lorry,
        people,
        savings,
        receipt,
        barChart,
        badge,
        gear,
        lock,
        login,
        logout,
        person,
        error,
        menu,
        refresh,
        undo,
        warning,
        calendar,
        send,
        download,
        coins,
        personAdd,
        edit,
        trash,
        shield,
        dialpad,
        wallet,
        play,
        stop,
        scanner,
        payment,
        cart,
        banknotes,
        card,
        split,
        check,
        printer,
        arrowUp,
        arrowDown,
        plus,
        minus,
        qr,
        search,
        close,
        save,
        moreVert,
        archive,
        unarchive,
        expandMore,
        expandLess,
        info,
        bell,
        calendarOff,
        tune,
    };

    // Builds the icon for one kind. Without the third argument the outlined variant is asked for,
    // so a filled one must be requested with true.
    static QIcon icon(Kind kind, const QColor& color, bool filled = false);
};

}  // namespace kavro
