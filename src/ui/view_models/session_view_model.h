#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/money/money.h"
#include "domain/models/employee.h"

namespace kavro {

class KavroRepository;
class PinCheck;
class ShiftReport;

// Who is logged in and whether that employee's cashier shift is open; every screen asks it
// what the employee may see.
class SessionViewModel : public QObject {
    Q_OBJECT
public:
    explicit SessionViewModel(KavroRepository& repository, QObject* parent = nullptr);
    ~SessionViewModel() override;

    bool loading() const { return loading_; }
    const std::optional<Employee>& employee() const { return employee_; }
    bool shiftOpen() const { return shiftOpen_; }

    // Ends the start-up state.
    void initialize();
    // Checks the PIN against every active employee's hash on a thread of its own, since that takes
    // a verification per employee; meanwhile checking() is on and another login does nothing. The
    // answer comes back here: a match is logged in on this thread (the audit row, the shift) and
    // notifies changed. A PIN that fits no active employee ("Неверный PIN"), any PIN while
    // repeated failures make it wait ("Подождите N с") and any other failure change nothing and
    // go to loginRefused, which the wait's refusal reaches before login() returns.
    void login(const std::string& pin);
    bool checking() const { return checking_; }
    // The default administrator PIN while some active administrator can still log in with it, for
    // the login screen's hint. Checked aside, as a login is, at initialize() and at every logout
    // (the administrator may have changed it meanwhile); none until the answer, which is told by
    // pinHintChanged whatever it is.
    const std::optional<std::string>& pinHint() const { return pinHint_; }
    // The logged-in administrator came in with the default PIN, which still opens their card:
    // anyone who saw the login screen's hint can. The shell asks for a PIN of their own.
    bool usesDefaultPin() const { return usesDefaultPin_; }
    // Gives the logged-in employee a PIN of their own, typed twice and other than the default one;
    // the employees' rules of PINs otherwise. Tells defaultPinChanged, and looks the hint up anew.
    void changeOwnPin(const std::string& pin, const std::string& repeated);
    // After employees were saved (on the employees page too) or the file replaced: whether the
    // default PIN still opens the logged-in administrator's card. Only a hint of the shell: a
    // failure to tell keeps what was known.
    void recheckDefaultPin() noexcept;
    // The sentence every write is refused with while the shop's file takes none (read-only, marked
    // unchangeable or damaged), empty while it takes writes: the window keeps it in sight.
    const std::string& writeRefusal() const { return writeRefusal_; }
    // Reads it anew once something may have changed it (the late check found damage, a restore
    // replaced the file); tells writeRefusalChanged when it did.
    void recheckWrites();
    void logout();
    // After the database file was replaced: logs out an employee who is not active in the new one,
    // else takes the employee's card and shift as the new file has them; the write refusal and
    // the default PIN are read anew.
    void recheckEmployee();
    // Returns the employee's open shift or opens one; does nothing while nobody is logged in.
    void openShift();
    // The figures of the open shift so far, read afresh on every call; none while no shift is open.
    std::optional<ShiftReport> currentShiftReport() const;
    // Refusals leave the shift counted as open.
    ShiftReport closeShift(Money counted, const std::string& comment);
    // Whether the shop keeps customers, read afresh: the pages offered depend on it.
    bool customersEnabled() const;
    // Stores the customers switch and tells customersEnabledChanged, so that the pages offered
    // follow it at once.
    void setCustomersEnabled(bool enabled);

signals:
    void changed();
    // The customers switch was stored: the pages offered may have changed.
    void customersEnabledChanged();
    // checking() turned on or off.
    void checkingChanged();
    void loginRefused(const std::exception_ptr& error);
    void pinHintChanged();
    void defaultPinChanged();
    void writeRefusalChanged();
    // A shift was closed: the figures of the reports have changed.
    void shiftClosed();

private:
    // Told on this thread the lowest matching id, or the error of the check.
    using Answer = std::function<void(std::optional<std::int64_t> match, const std::exception_ptr& error)>;

    // Runs the check on the thread given (joining the one it ran before), the answer back here.
    void checkAside(std::thread& thread, std::shared_ptr<const PinCheck> check, Answer answer);
    void lookUpPinHint();
    void setChecking(bool checking);
    void finishLogin(const PinCheck& check, std::optional<std::int64_t> matchingEmployee,
                     const std::exception_ptr& error);

    KavroRepository& repository_;
    bool loading_ = true;
    bool checking_ = false;
    std::optional<std::string> pinHint_;
    // The threads of the last login's and the last hint's checks; each joined before the next and
    // at the end, so none outlives this.
    std::thread checker_;
    std::thread hintChecker_;
    std::optional<Employee> employee_;
    bool shiftOpen_ = false;
    bool usesDefaultPin_ = false;
    std::string writeRefusal_;
};

}  // namespace kavro
