/*
 * Keeps a menu action's icon in step with its item's bitmap and enlarges the icons of two menus.
 * SyncMenuIcon stores the bitmap's address in a property of the action, so a repeated call with
 * the same bitmap converts nothing.
 */
#include "platform/qt/MenuIcons.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>

#include "app/MenuModel.h"

namespace {

constexpr const char* kIconProperty = "lfIconBitmap";  // the bitmap the action's icon was made of

// The application's style with larger menu icons.
class TSlotMenuStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_SmallIconSize) return kSlotIconSize;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

void PrepareMenu(QMenu* menu, const TMenuItem& item) {
  if (item.Name() != u"mmSave" && item.Name() != u"mmLoad") return;
  auto* style = new TSlotMenuStyle();
  // setStyle takes no ownership; as its parent, the menu deletes the style.
  style->setParent(menu);
  menu->setStyle(style);
}

void SyncMenuIcon(QAction* action, const TMenuItem& item) {
  const TBitmap32* bitmap = item.Icon().get();
  const auto key = reinterpret_cast<quintptr>(bitmap);
  // An unset property reads as 0, the key of a null bitmap. Only addresses are compared, so a
  // changed picture needs a new bitmap object.
  if (action->property(kIconProperty).value<quintptr>() == key) return;
  action->setProperty(kIconProperty, QVariant::fromValue(key));
  if (!bitmap || bitmap->Empty()) {
    action->setIcon(QIcon());
    return;
  }
  const QImage image(reinterpret_cast<const uchar*>(bitmap->Bits()), bitmap->Width(),
                     bitmap->Height(), static_cast<qsizetype>(bitmap->Width()) * 4,
                     QImage::Format_ARGB32);
  // The image above only borrows the bitmap's memory; copy() gives the icon its own pixels.
  action->setIcon(QIcon(QPixmap::fromImage(image.copy())));
}
