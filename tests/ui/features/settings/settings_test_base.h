/*
 * Gives settings tests a fixture on top of UiTest that starts the application, logs in with a PIN
 * and reaches the settings page through the desktop shell. Lookup helpers throw std::logic_error
 * instead of returning null, so a missing widget ends the test with its name. click acts through
 * the UI and settles; stored reads back what the settings repository holds.
 */
#pragma once

#include <QPushButton>
#include <QString>
#include <QTest>
#include <QToolButton>
#include <map>
#include <stdexcept>
#include <string>

#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "ui/core/registry/service_registry.h"
#include "ui/features/settings/settings_view.h"
#include "ui/features/shell/desktop_shell.h"
#include "ui/kavro_app.h"
#include "ui/view_models/admin_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {

// The settings page of a started application, logged in as the administrator.
class SettingsTest : public UiTest {
protected:
    AdminViewModel& admin() { return app().registry().get<AdminViewModel>(); }

    void startAndLogin(const QString& pin = defaultPin) {
        start();
        loginWithPin(pin);
    }

    // Returns the page already present in the shell. Otherwise it selects the settings destination
    // and settles so the page is built before searching again. It throws when the home widget is
    // not a DesktopShell or no page appears.
    SettingsView& page() {
        auto* shell = qobject_cast<DesktopShell*>(home());
        if (shell == nullptr) throw std::logic_error("the shell is not shown");
        if (auto* shown = shell->findChild<SettingsView*>()) return *shown;
        shell->select(ShellDestination::Page::settings);
        settle();
        auto* shown = shell->findChild<SettingsView*>();
        if (shown == nullptr) throw std::logic_error("the settings page is not shown");
        return *shown;
    }

    // Defaults to QWidget, so callers that only check visibility need no type argument. Any
    // QObject subclass works as long as a child with that object name has that type.
    template <class T = QWidget>
    static T& child(QObject& within, const QString& name) {
        T* found = within.findChild<T*>(name);
        if (found == nullptr) throw std::logic_error("no widget " + name.toStdString());
        return *found;
    }

    // QTest clicks at the button's centre. The settle afterwards lets the slots and queued updates
    // run before the caller checks.
    static void click(QObject& within, const QString& name) {
        QTest::mouseClick(&child<QPushButton>(within, name), Qt::LeftButton);
        settle();
    }

    // Reads all settings and returns "<missing>" for an absent key, so an unset key is told apart
    // from one stored as an empty string.
    std::string stored(const std::string& key) {
        const std::map<std::string, std::string> all = repository().settings().getSettings();
        const auto it = all.find(key);
        return it == all.end() ? std::string("<missing>") : it->second;
    }
};

}  // namespace kavro::test
