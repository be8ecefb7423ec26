#pragma once
// Command IDs of the main window's menus; the actions carry them as their object names.

namespace zx::command {

inline constexpr int kAboutWindow = 16;         // "关于 Zentrix2(&A)...", the window menu's About entry
inline constexpr int kTouchArea = 32780;       // "触摸屏区域设置(&T)"
inline constexpr int kKeyArea = 32781;         // "按键区域设置(&K)"
inline constexpr int kMarkRegion = 32782;      // "定义标记区域(&M)"
inline constexpr int kRestoreDefaults = 32783;  // "恢复默认(&D)"
inline constexpr int kStyleColour = 32790;      // "彩色"; 32791 "单色", 32792 "文本", 32793 "背景"
inline constexpr int kAbout = 32794;           // "关于（&A）"
inline constexpr int kSampleLimits = 32797;    // "样本上下限比对设定(&A）"
inline constexpr int kSampleTest = 32802;      // "使能样本上下限比对设定(&E)"
inline constexpr int kGainTuning = 32806;      // "全局增益设定(&C)"
inline constexpr int kUpdateCheck = 32808;     // "软件升级(P)"
inline constexpr int kCaptureFrame = 32812;     // "抓取当前帧数据"
inline constexpr int kScannerSettings = 32815;  // "工具(&T)" → "扫描枪(&S)"
inline constexpr int kSensorTuning = 32837;     // "单层膜Sensor设定(&S)"
inline constexpr int kNumberFromOne = 32839;    // "序号起始从1开始"
inline constexpr int kAdjacentArea = 32851;     // "相邻点数据比较"
inline constexpr int kAdjacentEnable = 32853;   // "使能相邻点数据比较"
inline constexpr int kOpenParameterFile = 32856;  // "打开文件(O&pen)"
inline constexpr int kSaveParameterFile = 32857;  // "保存文件(S&ave)"
inline constexpr int kScreenLimits = 32861;     // "最大最小值限定"
inline constexpr int kDifferenceMode = 32863;   // "差值模式"
// 32845–32848, 32858: the tutorials of "使用帮助" (tools/TutorialLocations.h).
inline constexpr int kBuzzerEnable = 32901;     // "蜂鸣器" → "使能"
inline constexpr int kBuzzerInvert = 32902;     // "蜂鸣器" → "反转"
inline constexpr int kPlaceTrigger = 32906;     // "指示阈值设定"
inline constexpr int kYieldView = 32907;        // "工具(&T)" → "良率统计…", the next free ID

}  // namespace zx::command
