#pragma once

#include "services/service_origins.h"

#include <memory>

namespace wattmere {

class BmrsService;
class KestraneService;
class NesoService;

// The outside services of one application: where each is reached, and a
// client for it made on request. The application builds one from its start-up
// options and hands it to every screen state; tests build one that points at
// their own servers. Each state owns the clients it makes (each client keeps
// its own network access for its whole life) and shares them with its loads,
// so that a client outlives the state while its requests run.
class Services
{
public:
    explicit Services(ServiceOrigins origins);
    // Every service at one origin (the local simulator answers for all).
    static Services allAt(const QString &origin);

    const ServiceOrigins &origins() const { return m_origins; }

    std::shared_ptr<BmrsService> bmrs() const;
    std::shared_ptr<NesoService> neso() const;
    std::shared_ptr<KestraneService> kestrane() const;

private:
    ServiceOrigins m_origins;
};

} // namespace wattmere
