#include "menu_gtk.h"

#include <gtk/gtk.h>

#include "shell/core/app.h"

namespace shell::modules {

namespace {

constexpr const char* kMenuEvent = "menu-event";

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

void set_accel(GtkWidget* item, const std::string& accelerator) {
  if (accelerator.empty()) return;
  auto a = parse_accelerator(accelerator);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (a && label && GTK_IS_ACCEL_LABEL(label))
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), a->key, static_cast<GdkModifierType>(a->mods));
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

}  // namespace shell::modules
