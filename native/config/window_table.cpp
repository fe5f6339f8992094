#include "config/window_table.h"

#include <string>

#include <tervox/version.h>

namespace tervox {

shell::Identity identity() {
  return {kProductName, "TervoxAIStudio", kVersion, "ai.tervox.agent"};
}

shell::PackageInformation package_information() {
  shell::PackageInformation p;
  p.name = kProductName;
  p.major = kVersionMajor;
  p.minor = kVersionMinor;
  p.patch = kVersionPatch;
  p.authors = "";
  p.description = kProductName;
  p.package_name = "tervox-ai-studio";
  return p;
}

std::vector<shell::WindowDefinition> window_table() {
  shell::WindowDefinition main;
  main.label = "main";
  main.route = "index.html/#/";
  main.title = "Ruduru Rodaz";
  main.width = 350;
  main.height = 600;
  main.center = false;
  main.visible = false;
  main.decorations = false;
  main.always_on_top = true;
  main.resizable = false;
  main.maximizable = false;
  main.transparent = true;
  main.drag_drop = true;
  // The panel's page records every copy: no other page may keep it waiting.
  main.own_page_process = true;

  shell::WindowDefinition preference;
  preference.label = "preference";
  preference.route = "index.html/#/preference";
  preference.title = kProductName;
  preference.width = 960;
  preference.height = 660;
  preference.min_size = shell::Size{960, 660};
  preference.center = true;
  preference.visible = true;
  preference.decorations = true;
  preference.always_on_top = false;
  preference.resizable = true;
  preference.maximizable = true;
  preference.transparent = true;
  preference.drag_drop = false;

  shell::WindowDefinition agent;
  agent.label = "agent";
  agent.route = "index.html/#/agent";
  agent.title = std::string(kProductName) + " - Agent";
  agent.width = 360;
  agent.height = 600;
  agent.min_size = shell::Size{300, 500};
  agent.center = false;
  agent.visible = false;
  agent.decorations = false;
  agent.always_on_top = true;
  agent.resizable = true;
  agent.maximizable = true;
  agent.transparent = true;
  agent.drag_drop = true;

  return {main, preference, agent};
}

}  // namespace tervox
