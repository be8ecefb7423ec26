#include "app/screenlimits/ScreenLimitsEdit.h"

#include "acquisition/ScreenLimitsOnGrid.h"
#include "acquisition/Station.h"
#include "app/screenlimits/CMaxMinDlg.h"
#include "params/StationSettingsKeys.h"
#include "params/StationSettingsLoader.h"

namespace zx {

ScreenLimitSettings ScreenLimitsEdit::Run() {
    const CRegEditClass& store = station_.Store();
    ScreenLimitSettings settings = LoadStationSettings(store).screenLimits;
    CMaxMinDlg dialog(settings, store, messages_, owner_);
    // An operator who opens the dialog to look and closes it keeps testing as before.
    if (dialog.exec() != QDialog::Accepted) return FromGridScreenLimits(station_.Grid().GetScreenLimits());
    settings.ScreenThresholdEnable = 1;
    store.WriteDword(kScreenThresholdKey, "ScreenThresholdEnable", settings.ScreenThresholdEnable);
    station_.Grid().SetScreenLimits(ToGridScreenLimits(settings));
    return settings;
}

}  // namespace zx
