/*
 * Keeps one SimulatorProcess for a whole test case: construction only stores the profile and
 * arguments, initTestCase launches the process, and init dereferences that pointer, so it must run
 * later.
 */
#include "simulator_test_case.h"

#include <QTest>

namespace wattmere::test {

SimulatorTestCase::SimulatorTestCase(SimulatorProfile profile, QStringList arguments)
    : m_profile(profile)
    , m_arguments(std::move(arguments))
{
}

void SimulatorTestCase::initTestCase()
{
    m_sim = std::make_unique<SimulatorProcess>(m_profile, m_arguments);
    QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
}

void SimulatorTestCase::init()
{
    QVERIFY2(m_sim->reset(), qPrintable(m_sim->errorString()));
}

void SimulatorTestCase::cleanupTestCase()
{
    m_sim.reset();
}

} // namespace wattmere::test
