#pragma once
// The INI file of an old parameter set applied to the station: the areas (checked against the
// controller first) to the grid and to the controller with the backup command, the
// configuration byte with the grid's display style, the twelve marks (kept, not put on the
// grid), then after 200 ms the connection initialisation and another 100 ms. The band settings
// of the file are the sample limits dialog's to show.
//
// Runs on the window thread with acquisition stopped.

#include <chrono>
#include <functional>
#include <string>

#include "acquisition/Station.h"
#include "params/LegacyIniFile.h"

namespace zx {

class LegacyIniImport {
  public:
    static constexpr std::chrono::milliseconds kBeforeInitialisation{200};
    static constexpr std::chrono::milliseconds kAfterInitialisation{100};

    using Sleeper = std::function<void(std::chrono::milliseconds)>;

    struct Outcome {
        bool applied = false;  // false: the areas were refused and nothing of the file was applied
        std::string message;   // for the operator; empty when there is nothing to say
        // False when the connection initialisation did not end well: the station has said so and
        // handles it.
        bool connected = true;
    };

    explicit LegacyIniImport(Station& station, Sleeper sleep = {});

    Outcome Run(const LegacyIniSet& set);

  private:
    Station& station_;
    Sleeper sleep_;
};

}  // namespace zx
