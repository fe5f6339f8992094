// The product-analytics client of the page. It has no transport of its own:
// it keeps what it is told (settings, properties, the installation id and the
// page views) in memory, bounded, so it can neither delay the page nor fill
// the log when no service is configured or reachable.
(function () {
  'use strict';
  var MAX_EVENTS = 100;
  var client = {
    config: null,
    properties: {},
    distinctId: null,
    events: [],
    init: function (apiKey, options) {
      if (client.config || !apiKey) return;
      client.config = Object.assign({ apiKey: apiKey }, options || {});
      if (client.config.capture_pageview) {
        capture('$pageview');
        window.addEventListener('hashchange', function () { capture('$pageview'); });
      }
      if (client.config.capture_pageleave) {
        window.addEventListener('pagehide', function () { capture('$pageleave'); });
      }
    },
    register: function (props) {
      Object.assign(client.properties, props || {});
    },
    identify: function (id) {
      client.distinctId = id;
    },
  };
  function capture(name) {
    client.events.push({ event: name, url: location.href, time: new Date().toISOString(), properties: Object.assign({}, client.properties) });
    if (client.events.length > MAX_EVENTS) client.events.shift();
  }
  window.tervoxAnalytics = client;
})();
