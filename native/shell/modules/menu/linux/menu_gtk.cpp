#include "menu_gtk.h"

#include <gtk/gtk.h>

#include "accelerator.h"
#include "native_menus.h"
#include "pixbuf.h"
#include "shell/core/app.h"
#include "shell/core/log.h"
#include "shell/gtk/toolkit_window.h"
#include "x11_keys.h"

namespace shell::modules {

namespace {

const NativeEvent kMenuEvent{"menu-event"};

struct Activation {
  App* app;
  std::weak_ptr<MenuNode> node;
};

void on_activate(GtkMenuItem* item, gpointer data) {
  auto* a = static_cast<Activation*>(data);
  auto node = a->node.lock();
  if (!node) return;
  std::string id, window;
  {
    std::lock_guard lock(menu_mutex());
    if (node->kind == ItemKind::Check && GTK_IS_CHECK_MENU_ITEM(item))
      node->checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
    id = node->id;
    window = node->owner_window;
  }
  if (window.empty())
    a->app->emit(kMenuEvent, id);
  else
    a->app->emit_to(window, kMenuEvent, id);
}

GdkModifierType gdk_modifiers(unsigned m) {
  unsigned g = 0;
  if (m & kShift) g |= GDK_SHIFT_MASK;
  if (m & kControl) g |= GDK_CONTROL_MASK;
  if (m & kAlt) g |= GDK_MOD1_MASK;
  if (m & kSuper) g |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(g);
}

void set_accel(GtkWidget* item, const std::string& accelerator) {
  if (accelerator.empty()) return;
  auto parsed = parse_accelerator(accelerator);
  auto* a = std::get_if<Accelerator>(&parsed);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (a && label && GTK_IS_ACCEL_LABEL(label))
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), x_keysym(a->key), gdk_modifiers(a->modifiers));
}

// Caller holds menu_mutex().
void fill(App& app, GtkWidget* shell_widget, const MenuNode& menu);

GtkWidget* build_item(App& app, const std::shared_ptr<MenuNode>& node) {
  GtkWidget* item = nullptr;
  switch (node->kind) {
    case ItemKind::Predefined:
      return gtk_separator_menu_item_new();
    case ItemKind::Check:
      item = gtk_check_menu_item_new_with_mnemonic(node->text.c_str());
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node->checked);
      break;
    case ItemKind::Icon: {
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      item = gtk_image_menu_item_new_with_mnemonic(node->text.c_str());
      if (node->icon) {
        GdkPixbuf* pb = image_to_pixbuf(*node->icon);
        GdkPixbuf* small = gdk_pixbuf_scale_simple(pb, 16, 16, GDK_INTERP_BILINEAR);
        gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_pixbuf(small));
        gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(item), TRUE);
        g_object_unref(small);
        g_object_unref(pb);
      }
      G_GNUC_END_IGNORE_DEPRECATIONS
      break;
    }
    case ItemKind::Submenu: {
      item = gtk_menu_item_new_with_mnemonic(node->text.c_str());
      GtkWidget* sub = gtk_menu_new();
      fill(app, sub, *node);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
      gtk_widget_set_sensitive(item, node->enabled);
      return item;
    }
    default:
      item = gtk_menu_item_new_with_mnemonic(node->text.c_str());
  }
  gtk_widget_set_sensitive(item, node->enabled);
  set_accel(item, node->accelerator);
  g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), new Activation{&app, node},
                        [](gpointer p, GClosure*) { delete static_cast<Activation*>(p); }, GConnectFlags(0));
  return item;
}

void fill(App& app, GtkWidget* shell_widget, const MenuNode& menu) {
  for (const auto& child : menu.children) {
    GtkWidget* item = build_item(app, child);
    // The label carries the item id, so tests and tools can find an item.
    gtk_widget_set_name(item, child->id.c_str());
    gtk_menu_shell_append(GTK_MENU_SHELL(shell_widget), item);
  }
  gtk_widget_show_all(shell_widget);
}

}  // namespace

GtkWidget* build_gtk_menu(App& app, const std::shared_ptr<MenuNode>& menu) {
  std::lock_guard lock(menu_mutex());
  GtkWidget* m = gtk_menu_new();
  fill(app, m, *menu);
  return m;
}

GtkWidget* build_gtk_menu_bar(App& app, const std::shared_ptr<MenuNode>& menu) {
  std::lock_guard lock(menu_mutex());
  GtkWidget* bar = gtk_menu_bar_new();
  fill(app, bar, *menu);
  return bar;
}

void dispose_after_close(GtkWidget* menu) {
  g_object_ref_sink(menu);
  // An item's activation comes after the menu closes; destroy only once it has run.
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget* m, gpointer) {
                     g_idle_add(
                         [](gpointer p) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(p));
                           g_object_unref(p);
                           return G_SOURCE_REMOVE;
                         },
                         m);
                   }),
                   nullptr);
}

namespace {

struct PendingPopup {
  GtkWidget* menu;
  GdkWindow* over;
  GdkRectangle rect;
  GdkGravity anchor;
  int tries = 0;
};

bool try_popup(PendingPopup& p) {
  gtk_menu_popup_at_rect(GTK_MENU(p.menu), p.over, &p.rect, GDK_GRAVITY_NORTH_WEST, p.anchor, nullptr);
  return gtk_widget_get_visible(p.menu);
}

void release(PendingPopup* p) {
  g_object_unref(p->over);
  g_object_unref(p->menu);
  delete p;
}

// One pointer, one menu: a popup still waiting is dropped by the next one,
// or it would open over it once the pointer is free.
PendingPopup* waiting = nullptr;
guint waiting_source = 0;

void give_up(PendingPopup* p) {
  waiting = nullptr;
  g_signal_emit_by_name(p->menu, "deactivate");
  release(p);
}

gboolean retry_popup(gpointer data) {
  auto* p = static_cast<PendingPopup*>(data);
  if (gdk_window_is_viewable(p->over) && try_popup(*p)) {
    waiting = nullptr;
    release(p);
    return G_SOURCE_REMOVE;
  }
  if (++p->tries < kPopupTries && gdk_window_is_viewable(p->over)) return G_SOURCE_CONTINUE;
  log_warn("shell::menu", "a menu did not open: another program held the pointer");
  give_up(p);
  return G_SOURCE_REMOVE;
}

}  // namespace

void popup_at_rect(GtkWidget* menu, GdkWindow* over, int x, int y, bool anchor_east) {
  if (waiting) {
    g_source_remove(waiting_source);
    give_up(waiting);
  }
  auto* p = new PendingPopup{GTK_WIDGET(g_object_ref(menu)), GDK_WINDOW(g_object_ref(over)), GdkRectangle{x, y, 1, 1},
                             anchor_east ? GDK_GRAVITY_NORTH_EAST : GDK_GRAVITY_NORTH_WEST};
  if (try_popup(*p)) return release(p);
  waiting = p;
  waiting_source = g_timeout_add(kPopupRetryMs, retry_popup, p);
}

namespace {

// GTK does not pass a widget's direction on to its children: the menu, its
// items, their labels and their submenus each get it.
void set_direction_deep(GtkWidget* w, GtkTextDirection dir) {
  gtk_widget_set_direction(w, dir);
  if (GTK_IS_MENU_ITEM(w))
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) set_direction_deep(sub, dir);
  if (GTK_IS_CONTAINER(w))
    gtk_container_forall(GTK_CONTAINER(w), [](GtkWidget* c, gpointer d) {
      set_direction_deep(c, static_cast<GtkTextDirection>(GPOINTER_TO_INT(d)));
    }, GINT_TO_POINTER(dir));
}

// Where a popup goes: the window's top-left plus `at` (logical), or the cursor.
Outcome popup_menu(App& app, const std::shared_ptr<MenuNode>& menu, const std::string& label, const PopupPlace& place) {
  auto w = app.window(label);
  GtkWidget* top = w ? gtk::toplevel_of(*w) : nullptr;
  if (!top) return Outcome::failure("window not found: " + label);
  GdkWindow* gw = gtk_widget_get_window(top);
  if (!gw) return Outcome::failure("window " + label + " is not shown");
  int x = 0, y = 0;
  if (place.at) {
    x = static_cast<int>(place.at->x);
    y = static_cast<int>(place.at->y);
  } else {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gw));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) gdk_window_get_device_position(gw, pointer, &x, &y, nullptr);
  }
  GtkWidget* m = build_gtk_menu(app, menu);
  gtk_menu_set_screen(GTK_MENU(m), gtk_widget_get_screen(top));
  bool rtl = place.right_to_left.value_or(false);
  if (place.right_to_left) set_direction_deep(m, rtl ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
  dispose_after_close(m);
  g_object_set_data_full(G_OBJECT(top), shell::kOwnPopupData, g_object_ref(m), g_object_unref);
  // A right-to-left menu opens toward the left of the pointer.
  popup_at_rect(m, gw, x, y, rtl);
  return Outcome::success();
}

// A menu bar above the window's page.
Outcome set_menu_bar(App& app, const std::shared_ptr<MenuNode>& menu, const std::string& label) {
  auto w = app.window(label);
  GtkWidget* top = w ? gtk::toplevel_of(*w) : nullptr;
  if (!top) return Outcome::failure("window not found: " + label);
  GtkWidget* page = gtk::webview_of(*w);
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(top));
  if (box == page) {
    g_object_ref(page);
    gtk_container_remove(GTK_CONTAINER(top), page);
    box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(box), page, TRUE, TRUE, 0);
    g_object_unref(page);
    gtk_container_add(GTK_CONTAINER(top), box);
    gtk_widget_show(box);
  }
  // Replace an earlier bar.
  GList* kids = gtk_container_get_children(GTK_CONTAINER(box));
  for (GList* k = kids; k; k = k->next)
    if (GTK_IS_MENU_BAR(k->data)) gtk_widget_destroy(GTK_WIDGET(k->data));
  g_list_free(kids);
  GtkWidget* bar = build_gtk_menu_bar(app, menu);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
  return Outcome::success();
}

class GtkMenus final : public NativeMenus {
 public:
  Outcome popup(App& app, const std::shared_ptr<MenuNode>& menu, const std::string& window,
                const PopupPlace& place) override {
    return popup_menu(app, menu, window, place);
  }
  Outcome set_window_menu(App& app, const std::shared_ptr<MenuNode>& menu, const std::string& window) override {
    return set_menu_bar(app, menu, window);
  }
};

}  // namespace

std::shared_ptr<NativeMenus> platform_menus() { return std::make_shared<GtkMenus>(); }

}  // namespace shell::modules
