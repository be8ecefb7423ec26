#include "app/gridview/GdiFont.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace zx {

namespace {

// Height and average width of a face per pixel of em size, measured once per family. The width
// is the one at stretch 100: Qt scales a face by stretch / 100 of the normal width, also when
// the face itself is condensed ("Arial Narrow" is a condensed face at stretch 75), so a stretch
// computed against the face's own width would come out a third too wide there.
struct FaceRatios {
    double height = 1.0;
    double averageWidth = 0.5;
};

const FaceRatios& RatiosOf(const QString& family) {
    static QHash<QString, FaceRatios> cache;  // painting happens on the window thread only
    const auto found = cache.constFind(family);
    if (found != cache.constEnd()) return *found;
    constexpr int kProbeSize = 100;
    QFont probe(family);
    probe.setPixelSize(kProbeSize);
    FaceRatios ratios;
    const QFontMetricsF natural(probe);
    if (natural.height() > 0) ratios.height = natural.height() / kProbeSize;
    probe.setStretch(100);
    const QFontMetricsF normal(probe);
    if (normal.averageCharWidth() > 0) ratios.averageWidth = normal.averageCharWidth() / kProbeSize;
    return *cache.insert(family, ratios);
}

QFont::Weight QtWeight(int weight) {
    return weight <= GdiFont::kThin ? QFont::Thin : weight >= 700 ? QFont::Bold : QFont::Normal;
}

}  // namespace

QFont GdiFont::Make(const QString& family, int height, int charWidth, int weight) {
    const FaceRatios& ratios = RatiosOf(family);
    const int pixelSize = std::max(1, static_cast<int>(std::lround(std::max(height, 1) / ratios.height)));
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(QtWeight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    if (charWidth > 0) {
        const double normal = ratios.averageWidth * pixelSize;
        const int stretch = static_cast<int>(std::lround(100.0 * charWidth / normal));
        font.setStretch(std::clamp(stretch, 1, 4000));
    }
    return font;
}

}  // namespace zx
