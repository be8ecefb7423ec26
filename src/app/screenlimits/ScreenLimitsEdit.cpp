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
    settings.ScreenThresholdEnable = dialog.exec() == QDialog::Accepted ? 1 : 0;
    store.WriteDword(kScreenThresholdKey, "ScreenThresholdEnable", settings.ScreenThresholdEnable);
    station_.Grid().SetScreenLimits(ToGridScreenLimits(settings));
    return settings;
}

}  // namespace zx
