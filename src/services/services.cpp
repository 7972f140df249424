/*
 * Keeps the set of origins and builds service clients from it on request. Nothing is cached: each
 * call makes a new client with its own network manager, so a caller that wants to reuse one must
 * hold the pointer.
 */
#include "services/services.h"

#include "services/bmrs_service.h"
#include "services/kestrane_service.h"
#include "services/neso_service.h"

namespace wattmere {

Services::Services(ServiceOrigins origins)
    : m_origins(std::move(origins))
{
}

Services Services::allAt(const QString &origin)
{
    return Services(ServiceOrigins{origin, origin, origin, origin});
}

std::shared_ptr<BmrsService> Services::bmrs() const
{
    return std::make_shared<BmrsService>(m_origins.bmrs);
}

std::shared_ptr<NesoService> Services::neso() const
{
    return std::make_shared<NesoService>(m_origins.neso);
}

std::shared_ptr<KestraneService> Services::kestrane() const
{
    return std::make_shared<KestraneService>(m_origins.kestrane);
}

} // namespace wattmere
