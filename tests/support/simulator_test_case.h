#pragma once

// The base of a test case whose test functions share one simulator
// (tools/simulator):
//
//     class TestPricesState : public wattmere::test::SimulatorTestCase
//     {
//         Q_OBJECT
//     private Q_SLOTS:
//         void todayOnStart()
//         {
//             PricesState state(Services::allAt(m_sim->origin()));
//             ...
//             QCOMPARE(m_sim->requestCount(kPrices), 1);
//         }
//     };
//
// initTestCase starts the simulator and fails the whole test case when it
// does not listen; init resets it (faults, counters, latency, manifest), so no
// test function sees what an earlier one injected; cleanupTestCase stops it.
// A test case that needs more at one of those points declares the slot itself
// and calls the base's first:
//
//     void init()
//     {
//         SimulatorTestCase::init();
//         clock::setNowForTesting({});
//     }

#include "simulator_process.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace wattmere::test {

class SimulatorTestCase : public QObject
{
    Q_OBJECT

protected:
    // The simulator answers in `profile` unless `arguments` name one.
    explicit SimulatorTestCase(SimulatorProfile profile = SimulatorProfile::Spec, QStringList arguments = {});

    // Running from initTestCase to cleanupTestCase.
    std::unique_ptr<SimulatorProcess> m_sim;

protected Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

private:
    SimulatorProfile m_profile;
    QStringList m_arguments;
};

} // namespace wattmere::test
