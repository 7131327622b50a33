#pragma once

#include "data/repositories/kavro_repository.h"
#include "data/repositories/shared/shared_steps.h"

namespace kavro {

// Lets the tests call the shared steps, which the repository gives its topics but not its callers.
class KavroRepositoryTestPeer {
public:
    explicit KavroRepositoryTestPeer(KavroRepository& repo) : repo_(repo) {}

    SharedSteps& steps() { return *repo_.steps_; }

private:
    KavroRepository& repo_;
};

}  // namespace kavro
