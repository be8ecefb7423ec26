#pragma once
// The panel type's configuration byte and twelve marks in the settings store, so that they
// survive a restart of the station. (The areas and thresholds live in the controller, which
// keeps them through its backup; the parameter file carries all of them between stations.)
//
// Key "Software\Zentrx2\PanelType": value "CONFIG" holds the configuration byte, "MARK0" to
// "MARK11" each mark's two bytes as byte 0 + 256 × byte 1.

#include <string_view>

#include "params/CRegEditClass.h"
#include "params/ConfigurationByte.h"
#include "params/MarkSetting.h"

namespace zx {

inline constexpr std::string_view kPanelTypeKey = "Software\\Zentrx2\\PanelType";

class PanelTypeStore {
  public:
    explicit PanelTypeStore(const CRegEditClass& store) : store_(store) {}

    // What is stored over `configuration` and `marks`; a value missing or out of its range
    // leaves its part as it was.
    void Load(ConfigurationByte& configuration, MarkSettings& marks) const;
    // 0, or 1 when a value could not be stored (the store has told its listener).
    int Save(const ConfigurationByte& configuration, const MarkSettings& marks) const;

  private:
    const CRegEditClass& store_;
};

}  // namespace zx
