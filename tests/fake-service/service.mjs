// A stand-in for the maker's services, for tests: the login path, the task
// path in its JSON and multipart forms, the prompt gallery's files and the
// support page. Binds to 127.0.0.1 only. See README.md for the control API.
import http from 'node:http';

export const APP_ORIGIN = 'tervox://localhost';

const DEFAULT_FILES = {
  '/studio/support.html': {
    contentType: 'text/html; charset=utf-8',
    body: '<!doctype html><html><head><meta charset="utf-8"><title>Support</title></head>' +
      '<body><h1 id="support-page">Support</h1><p>Test support page.</p></body></html>',
  },
};

/** Splits a multipart/form-data body into its parts, in order. */
export function parseMultipart(raw, contentType) {
  const m = /boundary=("?)([^";]+)\1/i.exec(contentType || '');
  if (!m) return null;
  const delimiter = Buffer.from(`--${m[2]}`);
  const parts = [];
  let at = raw.indexOf(delimiter);
  while (at >= 0) {
    const start = at + delimiter.length;
    if (raw.subarray(start, start + 2).toString() === '--') break;
    const next = raw.indexOf(delimiter, start);
    if (next < 0) break;
    // Each part: CRLF, headers, CRLF CRLF, data, CRLF before the next delimiter.
    const chunk = raw.subarray(start + 2, next - 2);
    const split = chunk.indexOf('\r\n\r\n');
    const head = chunk.subarray(0, split).toString('utf8');
    const data = chunk.subarray(split + 4);
    const headers = Object.fromEntries(
      head.split('\r\n').map((l) => [l.slice(0, l.indexOf(':')).trim().toLowerCase(), l.slice(l.indexOf(':') + 1).trim()]),
    );
    const disposition = headers['content-disposition'] || '';
    const name = (/\bname="([^"]*)"/.exec(disposition) || [])[1];
    const filename = (/\bfilename="([^"]*)"/.exec(disposition) || [])[1];
    parts.push({
      name,
      ...(filename !== undefined ? { filename, contentType: headers['content-type'] || '' } : {}),
      text: data.toString('utf8'),
      base64: data.toString('base64'),
      size: data.length,
    });
    at = next;
  }
  return parts;
}

function agentTypeOf(record) {
  if (record.json && typeof record.json === 'object' && !Array.isArray(record.json)) return record.json.agentType;
  if (record.parts) return record.parts.find((p) => p.name === 'agent')?.text;
  return undefined;
}

export class FakeService {
  constructor({ origin = APP_ORIGIN } = {}) {
    this.origin = origin;
    this.server = http.createServer((req, res) => this.#handle(req, res));
    this.sockets = new Set();
    this.server.on('connection', (s) => {
      this.sockets.add(s);
      s.on('close', () => this.sockets.delete(s));
    });
    this.reset();
  }

  /** Forgets users, scripts, files and the request record. */
  reset() {
    this.users = new Map();
    this.scripts = new Map(); // "<path>|<agentType or *>" -> [reply, ...]
    this.defaults = new Map(); // same keys -> reply used when the queue is empty
    this.files = new Map(Object.entries(DEFAULT_FILES));
    this.record = [];
    this.waiters = [];
  }

  /**
   * A user the login path accepts. `reply` replaces the whole success body
   * (to send a reply without a user, say); `status`/`statusText` make the
   * login fail for this user.
   */
  addUser({ username, password, token = `token-${username}`, user, reply, status, statusText, delayMs } = {}) {
    const record = user ?? { id: 7, username, email: `${username}@example.com`, displayName: username };
    this.users.set(username, { password, token, user: record, reply, status, statusText, delayMs });
  }

  /**
   * Replies for `path` (and for `agentType` on the task path), used in order;
   * `{ repeat: true }` keeps the last one for every later request. A reply is
   * { status, statusText, body (text or JSON value), headers, delayMs, hang }.
   */
  script(path, replies, { agentType = '*', repeat = false } = {}) {
    const key = `${path}|${agentType}`;
    const list = Array.isArray(replies) ? [...replies] : [replies];
    this.scripts.set(key, list);
    if (repeat) this.defaults.set(key, list[list.length - 1]);
    else this.defaults.delete(key);
  }

  /** A static file, such as a gallery file under "/tervox-ai-studio/". */
  setFile(path, body, contentType = 'application/json; charset=utf-8') {
    this.files.set(path, { body: typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body), contentType });
  }

  /** Every request so far, oldest first, with its raw body. */
  requests(filter = {}) {
    return this.record.filter(
      (r) => (!filter.path || r.path === filter.path) && (!filter.method || r.method === filter.method),
    );
  }

  /** Resolves with the first request (past or future) that `match` accepts. */
  waitForRequest(match, timeoutMs = 15000) {
    const found = this.record.find(match);
    if (found) return Promise.resolve(found);
    return new Promise((resolve, reject) => {
      const waiter = { match, resolve };
      this.waiters.push(waiter);
      setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error('no matching request reached the test service'));
      }, timeoutMs);
    });
  }

  async start(port = 0) {
    await new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(port, '127.0.0.1', resolve);
    });
    this.url = `http://127.0.0.1:${this.server.address().port}`;
    return this;
  }

  async stop() {
    for (const s of this.sockets) s.destroy();
    await new Promise((resolve) => this.server.close(() => resolve()));
  }

  #cors(req) {
    const origin = req.headers.origin;
    if (!origin || origin !== this.origin) return {};
    return {
      'Access-Control-Allow-Origin': origin,
      'Access-Control-Allow-Methods': 'POST, GET, OPTIONS',
      'Access-Control-Allow-Headers': 'Content-Type',
      'Access-Control-Max-Age': '600',
      Vary: 'Origin',
    };
  }

  #handle(req, res) {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const raw = Buffer.concat(chunks);
      const url = new URL(req.url, 'http://127.0.0.1');
      const record = {
        at: Date.now(),
        method: req.method,
        path: url.pathname,
        query: url.search,
        headers: req.headers,
        rawBody: raw.toString('utf8'),
        rawBase64: raw.toString('base64'),
      };
      const type = req.headers['content-type'] || '';
      if (type.startsWith('application/json')) {
        try {
          record.json = JSON.parse(record.rawBody);
        } catch {
          record.json = undefined;
        }
      } else if (type.startsWith('multipart/form-data')) {
        record.parts = parseMultipart(raw, type);
      }
      if (url.pathname.startsWith('/__control/')) return this.#control(url.pathname, record, res);
      this.record.push(record);
      for (const w of [...this.waiters]) {
        if (w.match(record)) {
          this.waiters = this.waiters.filter((x) => x !== w);
          w.resolve(record);
        }
      }
      this.#answer(req, res, record);
    });
  }

  #send(res, reply, extraHeaders = {}) {
    if (reply.hang) return; // never answered; stop() ends the connection
    const write = () => {
      const body = reply.body === undefined ? '' : typeof reply.body === 'string' || Buffer.isBuffer(reply.body) ? reply.body : JSON.stringify(reply.body);
      const headers = {
        'Content-Type': typeof reply.body === 'string' ? 'text/plain; charset=utf-8' : 'application/json',
        ...extraHeaders,
        ...reply.headers,
        'Content-Length': Buffer.byteLength(body),
      };
      if (typeof reply.statusText === 'string') res.writeHead(reply.status ?? 200, reply.statusText, headers);
      else res.writeHead(reply.status ?? 200, headers);
      res.end(body);
    };
    if (reply.delayMs) setTimeout(write, reply.delayMs);
    else write();
  }

  #next(path, agentType) {
    for (const key of [`${path}|${agentType}`, `${path}|*`]) {
      const queue = this.scripts.get(key);
      if (queue && queue.length) return queue.shift();
      if (this.defaults.has(key)) return this.defaults.get(key);
    }
    return null;
  }

  #answer(req, res, record) {
    const cors = this.#cors(req);
    if (req.method === 'OPTIONS') {
      res.writeHead(cors['Access-Control-Allow-Origin'] ? 204 : 403, cors);
      return res.end();
    }
    if (req.method === 'POST' && record.path === '/webhook/auth') {
      const scripted = this.#next(record.path, '*');
      if (scripted) return this.#send(res, scripted, cors);
      const { username, password } = record.json || {};
      const user = this.users.get(username);
      if (!user || user.password !== password)
        return this.#send(res, { status: 401, statusText: 'Unauthorized', body: { message: 'Invalid credentials' } }, cors);
      if (user.status) return this.#send(res, { status: user.status, statusText: user.statusText, body: {} }, cors);
      return this.#send(res, { body: user.reply ?? { token: user.token, user: user.user }, delayMs: user.delayMs }, cors);
    }
    if (req.method === 'POST' && record.path === '/webhook/v2') {
      const reply = this.#next(record.path, agentTypeOf(record)) ?? { body: `Answer for ${agentTypeOf(record) ?? 'unknown'}` };
      return this.#send(res, reply, cors);
    }
    if (req.method === 'GET') {
      const scripted = this.#next(record.path, '*');
      if (scripted) return this.#send(res, scripted, cors);
    }
    const file = this.files.get(record.path);
    if (req.method === 'GET' && file) {
      return this.#send(res, { body: file.body, headers: { 'Content-Type': file.contentType } }, cors);
    }
    this.#send(res, { status: 404, statusText: 'Not Found', body: 'not found' }, cors);
  }

  #control(path, record, res) {
    const body = record.json ?? {};
    const ok = (value = null) => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ ok: true, value }));
    };
    try {
      switch (path) {
        case '/__control/reset': this.reset(); return ok();
        case '/__control/users': this.addUser(body); return ok();
        case '/__control/script': this.script(body.path, body.replies, body); return ok();
        case '/__control/files': this.setFile(body.path, body.body, body.contentType); return ok();
        case '/__control/requests': return ok(this.requests(body));
        default: throw new Error(`unknown control path ${path}`);
      }
    } catch (e) {
      res.writeHead(400, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ ok: false, error: String(e.message || e) }));
    }
  }
}

export async function startFakeService(options) {
  return new FakeService(options).start(options?.port ?? 0);
}

// Run on its own: node tests/fake-service/service.mjs [port]
if (import.meta.url === `file://${process.argv[1]}`) {
  const service = await startFakeService({ port: Number(process.argv[2] || 0) });
  console.log(service.url);
}
