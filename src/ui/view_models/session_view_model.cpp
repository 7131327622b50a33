/*
 * Holds the logged-in employee and the state of their shift, checking PINs on worker threads and
 * finishing each check on this object's own thread. login() builds a PinCheck from the repository,
 * checkAside() runs its matching on a thread and posts the answer back through a queued call, and
 * finishLogin() completes the repository login and records the employee, the shift and the
 * default-PIN flag. The default-PIN hint takes the same path on a second thread. Logout, a PIN
 * change and the rechecks after the database changed read the state again from the repository and
 * emit the matching signals.
 */
#include "ui/view_models/session_view_model.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/errors/format_exception.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/employees/pin_check.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "domain/reports/shift_report.h"

namespace kavro {

// The refusal known at start-up is the baseline, so recheckWrites() notifies only when the
// database later answers differently.
SessionViewModel::SessionViewModel(KavroRepository& repository, QObject* parent)
    : QObject(parent), repository_(repository), writeRefusal_(repository.database().writeRefusal()) {}

SessionViewModel::~SessionViewModel() {
    // Their answers, posted to this object, go with it.
    for (std::thread* thread : {&checker_, &hintChecker_}) {
        // Joining blocks until a running check ends; a thread never started, or already joined, is
        // skipped.
        if (thread->joinable()) thread->join();
    }
}

void SessionViewModel::initialize() {
    lookUpPinHint();
    // The hint lookup only starts here, so start-up ends without waiting for its answer.
    loading_ = false;
    emit changed();
}

void SessionViewModel::login(const std::string& pin) {
    // A second login while a check runs is dropped, not queued.
    if (checking_) return;
    std::shared_ptr<const PinCheck> check;
    try {
        check = std::make_shared<const PinCheck>(repository_.employees().beginLogin(pin));
    } catch (...) {
        emit loginRefused(std::current_exception());
        return;
    }
    setChecking(true);
    // The lambda holds its own shared_ptr to the check, keeping it alive until finishLogin reads
    // its PIN after the worker has ended.
    checkAside(checker_, check, [this, check](std::optional<std::int64_t> match, const std::exception_ptr& error) {
        finishLogin(*check, match, error);
    });
}

void SessionViewModel::checkAside(std::thread& thread, std::shared_ptr<const PinCheck> check, Answer answer) {
    // Assigning to a std::thread that is still joinable calls std::terminate, so the previous
    // check on this slot is waited for first.
    if (thread.joinable()) thread.join();
    thread = std::thread([this, check = std::move(check), answer = std::move(answer)]() mutable {
        std::optional<std::int64_t> match;
        std::exception_ptr error;
        try {
            // The exception is carried to the answer, because one escaping the thread function
            // would terminate the program.
            match = check->matchingEmployee();
        } catch (...) {
            error = std::current_exception();
        }
        // The queued call makes the answer run on the thread that owns this object, not on the
        // worker.
        QMetaObject::invokeMethod(
            this, [answer = std::move(answer), match, error] { answer(match, error); }, Qt::QueuedConnection);
    });
}

void SessionViewModel::lookUpPinHint() {
    // Until the answer, no hint: the one known before may no longer open anything.
    pinHint_.reset();
    std::shared_ptr<const PinCheck> check;
    try {
        check = std::make_shared<const PinCheck>(repository_.employees().defaultAdminPinCheck());
    } catch (...) {
        // Only a hint: without it the login screen works all the same.
        emit pinHintChanged();
        return;
    }
    checkAside(hintChecker_, check, [this, check](std::optional<std::int64_t> match, const std::exception_ptr&) {
        // The error is ignored: a failed check, like no match, leaves the hint empty, and the
        // signal fires either way.
        if (match) pinHint_ = check->pin();
        emit pinHintChanged();
    });
}

void SessionViewModel::finishLogin(const PinCheck& check, std::optional<std::int64_t> matchingEmployee,
                                   const std::exception_ptr& error) {
    try {
        // A worker's error joins the repository's refusals in the catch below, so every failure
        // ends as loginRefused.
        if (error) std::rethrow_exception(error);
        Employee employee = repository_.employees().finishLogin(check, matchingEmployee);
        const bool open = repository_.shifts().openShiftIdFor(employee.id()).has_value();
        // The PIN that matched is the default one: no second verification needed.
        const bool defaultPin = employee.isAdmin() && check.pin() == repository_.employees().defaultAdminPin();
        // The three fields are set only after every repository call has succeeded, so a refusal
        // leaves the session as it was.
        employee_ = std::move(employee);
        shiftOpen_ = open;
        usesDefaultPin_ = defaultPin;
    } catch (...) {
        // Checking is switched off before loginRefused, so a handler can start another login at
        // once.
        setChecking(false);
        emit loginRefused(std::current_exception());
        return;
    }
    setChecking(false);
    emit changed();
}

void SessionViewModel::setChecking(bool checking) {
    if (checking_ == checking) return;
    checking_ = checking;
    emit checkingChanged();
}

void SessionViewModel::logout() {
    repository_.employees().clearActor();
    employee_.reset();
    shiftOpen_ = false;
    usesDefaultPin_ = false;
    // The administrator may have changed the default PIN meanwhile.
    lookUpPinHint();
    emit changed();
}

void SessionViewModel::changeOwnPin(const std::string& pin, const std::string& repeated) {
    // Both checks come before any write; the repository then applies its own PIN rules.
    if (!employee_) throw FormatException("Нет текущего сотрудника");
    if (pin != repeated) throw FormatException("PIN не совпадают: введите новый PIN ещё раз");
    if (pin == repository_.employees().defaultAdminPin()) {
        throw FormatException("Новый PIN должен отличаться от PIN первого входа");
    }
    employee_ = repository_.employees().changePin(employee_->id(), pin);
    usesDefaultPin_ = false;
    lookUpPinHint();
    emit defaultPinChanged();
}

void SessionViewModel::recheckDefaultPin() noexcept {
    // This only ever clears the flag; it is never set here.
    if (!employee_ || !usesDefaultPin_) return;
    try {
        if (repository_.employees().defaultPinOpens(employee_->id())) return;
    } catch (...) {
        return;
    }
    usesDefaultPin_ = false;
    emit defaultPinChanged();
}

void SessionViewModel::recheckWrites() {
    std::string refusal = repository_.database().writeRefusal();
    if (refusal == writeRefusal_) return;
    writeRefusal_ = std::move(refusal);
    emit writeRefusalChanged();
}

void SessionViewModel::recheckEmployee() {
    recheckWrites();
    if (!employee_) return;
    // Only active employees are listed, so someone missing from the new file is logged out;
    // logout() emits changed itself, hence the early return.
    const std::vector<Employee> active = repository_.employees().listEmployees();
    const auto stored =
        std::find_if(active.begin(), active.end(), [this](const Employee& e) { return e.id() == employee_->id(); });
    if (stored == active.end()) {
        logout();
        return;
    }
    employee_ = *stored;
    shiftOpen_ = repository_.shifts().openShiftIdFor(stored->id()).has_value();
    recheckDefaultPin();
    emit changed();
}

void SessionViewModel::openShift() {
    if (!employee_) return;
    // If the repository throws, shiftOpen_ stays as it was.
    repository_.shifts().openShift(employee_->id());
    shiftOpen_ = true;
    emit changed();
}

std::optional<ShiftReport> SessionViewModel::currentShiftReport() const {
    if (!employee_ || !shiftOpen_) return std::nullopt;
    // shiftOpen_ may be stale, so the shift id is looked up again, and finding none yields no
    // report.
    const std::optional<std::int64_t> shift = repository_.shifts().openShiftIdFor(employee_->id());
    if (!shift) return std::nullopt;
    return repository_.shifts().shiftReport(*shift, std::nullopt);
}

ShiftReport SessionViewModel::closeShift(Money counted, const std::string& comment) {
    if (!employee_) throw FormatException("Нет текущего сотрудника");
    // A refusal throws before shiftOpen_ changes; on success changed is emitted before
    // shiftClosed.
    ShiftReport report = repository_.shifts().closeShift(employee_->id(), comment, counted);
    shiftOpen_ = false;
    emit changed();
    emit shiftClosed();
    return report;
}

// Nothing is cached, so after customersEnabledChanged readers get the stored value by asking
// again.
bool SessionViewModel::customersEnabled() const { return repository_.customers().customersEnabled(); }

void SessionViewModel::setCustomersEnabled(bool enabled) {
    repository_.customers().setCustomersEnabled(enabled);
    emit customersEnabledChanged();
}

}  // namespace kavro
