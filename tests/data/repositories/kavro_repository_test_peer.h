#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/repositories/kavro_repository.h"

namespace kavro {

// Lets the frame tests call the repository's private steps, which the operations share.
class KavroRepositoryTestPeer {
public:
    explicit KavroRepositoryTestPeer(KavroRepository& repo) : repo_(repo) {}

    void recordMovement(std::int64_t productId, const std::string& type, const std::string& reason,
                        const std::string& refType, std::optional<std::int64_t> refId, double qty,
                        std::optional<std::int64_t> warehouseId = std::nullopt) {
        repo_._recordMovement(productId, type, reason, refType, refId, qty, warehouseId);
    }
    void recordCash(Money amount, std::optional<std::int64_t> employeeId, const std::string& note,
                    std::optional<std::int64_t> shiftId, const std::string& type, const std::string& refType = "",
                    std::optional<std::int64_t> refId = std::nullopt) {
        repo_._recordCash(amount, employeeId, note, shiftId, type, refType, refId);
    }
    std::string nextDocumentNumber(const std::string& type) { return repo_._nextDocumentNumber(type); }
    Instant paymentDueDate(std::int64_t supplierId, Instant date) { return repo_._paymentDueDate(supplierId, date); }
    std::int64_t documentWarehouseId(std::int64_t documentId) { return repo_._documentWarehouseId(documentId); }
    static std::string quantityText(double qty) { return KavroRepository::_quantityText(qty); }
    std::optional<Product> productOrNull(std::int64_t id) { return repo_._productOrNull(id); }
    std::optional<Employee> employeeOrNull(std::int64_t id) { return repo_._employeeOrNull(id); }

private:
    KavroRepository& repo_;
};

}  // namespace kavro
