#pragma once
// The maker's addresses the pages need: the AI service's origin, the web
// site, the prompt gallery's site and the social pages. Compiled in; the
// test program may replace them from its environment.
#include <string>

#include "shell/core/json.h"

namespace config {

struct ServiceAddresses {
  std::string api_base_url;
  std::string website_url;
  std::string gallery_site_url;
  std::string linkedin_company_url;
  std::string linkedin_group_url;
  // An origin: the support page is "/studio/support.html" below it.
  std::string support_site_url;
  // A picture the about page shows; its origin is the only remote one pages load images from.
  std::string thanks_avatar_url;
};

ServiceAddresses release_service_addresses();

// The form the pages read them in.
shell::Json service_addresses_json(const ServiceAddresses& addresses);

}  // namespace config
