// Loads the npm App Store scraper and looks one app up, as a Node.js agent would, with the scraper's
// HTTPS requests sent over plain HTTP to the fake store at KORVANE_FAKE_STORE (through the
// `httpModules` option its request library takes). Usage: node scraper-lookup.js <track id>
'use strict';
const http = require('http');
const store = require('app-store-scraper');

const fake = new URL(process.env.KORVANE_FAKE_STORE);
const toFakeStore = {
  Agent: http.Agent,
  globalAgent: http.globalAgent,
  // A pooled keep-alive socket would hold the process open after the answer.
  request: (options, callback) => http.request(Object.assign({}, options, {
    protocol: 'http:', host: fake.hostname, hostname: fake.hostname, port: fake.port, agent: false
  }), callback)
};

store.app({ id: Number(process.argv[2]), requestOptions: { httpModules: { 'https:': toFakeStore } } })
  .then((app) => console.log(JSON.stringify(app)))
  .catch((error) => {
    console.error(error.message || error);
    process.exit(1);
  });
