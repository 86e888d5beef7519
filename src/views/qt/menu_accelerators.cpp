/*
 * Gives a menu's items their accelerators each time it is about to show, from the captions it has
 * at that moment. Sub-menus are registered as they are met, and each handles its own items when it
 * opens in turn.
 */
#include "views/qt/menu_accelerators.h"

#include "platform/qt/convert.h"
#include "util/accelerators.h"

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

namespace zk46 {

namespace {

// Set on a menu once it is kept, so that opening it again adds no second connection.
constexpr const char* kept_property = "zk46_unique_accelerators";

void assign(QMenu& menu)
{
    std::vector<QAction*> items;
    std::vector<std::string> captions;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty())
            continue;
        items.push_back(action);
        captions.push_back(from_qstring(action->text()));
        if (QMenu* sub = action->menu())
            keep_unique_accelerators(*sub);
    }
    // The untouched captions stay for comparison, so that only actions whose mark changed get a
    // new text.
    std::vector<std::string> marked = captions;
    assign_unique_accelerators(marked);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (marked[i] != captions[i])
            items[i]->setText(to_qstring(marked[i]));
}

}  // namespace

void keep_unique_accelerators(QMenu& menu)
{
    if (menu.property(kept_property).toBool())
        return;
    menu.setProperty(kept_property, true);
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu] { assign(menu); });
}

QString plain_caption(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // Skipping one '&' and copying what follows turns "&Save && Exit" into "Save & Exit"; a
        // single '&' at the very end is kept.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        plain += caption[i];
    }
    return plain;
}

}  // namespace zk46
