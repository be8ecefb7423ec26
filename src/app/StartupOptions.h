#pragma once
// Options given on the command line that the main window works with.

#include <QString>
#include <QStringList>

namespace zx {

struct StartupOptions {
    // --simulate[=SCENARIO]: run on the in-process virtual devices instead of the station's hardware.
    bool simulate = false;
    QString scenarioFile;  // empty: the simulator's built-in scenario
    // --sim-dir=DIR: the simulation's own folder (settings store, bridge block, records).
    QString simulationFolder;
    // --headless: no window; events as JSON lines on standard output.
    bool headless = false;
    // --params=FILE: the parameter file loaded after the controller's first connection.
    QString parametersFile;
    // --difference: difference mode from the start (window and headless).
    bool difference = false;
    // --frames N / --seconds S: a headless run ends after that many frames or seconds (0: never).
    qint64 frames = 0;
    double seconds = 0;
    // --check-update [--update-server=HOST[:PORT]]: run the online update check without a
    // window and exit; the server given here overrides the configured one for this run.
    bool checkUpdate = false;
    // --generation=old|new: the configuration `recover --headless` puts the controller in.
    QString generation;
    QString updateServer;  // empty: the configured server
    // import-records [--db=DB] [--station=NAME] DIR…: the record folders to read, the records
    // database (an SQLite file or a libpq connection string; empty: the station's own file) and
    // the station the records are from (empty: this station's name).
    QStringList importFolders;
    QString database;
    QString station;
    // report [--db=DB] [--since=T] [--until=T] [--model=M] --out=FILE: the span (empty: from
    // today's 00:00 until now), the product model (empty: all) and the HTML file to write.
    QString since;
    QString until;
    QString model;
    QString reportFile;
};

}  // namespace zx
