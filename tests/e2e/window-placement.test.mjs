// Where the studio window and the clipboard panel land, read from the real X
// windows: the whole window manager frame (title bar and borders included)
// stays on the monitor when the window is placed at a cursor near the
// bottom-right corner.
import { test as nodeTest, after } from 'node:test';
import assert from 'node:assert/strict';
import { makeProfile, sleep, startApp, waitFor, windowInfo, x } from './harness.mjs';
import { clipboardKit, q } from './clipboardKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 90000 }, fn);

let app;
after(async () => app?.stop());

function screenSize() {
  const root = x('xwininfo', ['-root']);
  return { width: Number(root.match(/Width:\s+(\d+)/)[1]), height: Number(root.match(/Height:\s+(\d+)/)[1]) };
}

/** The window's frame on the screen: its client area grown by _NET_FRAME_EXTENTS (left, right, top, bottom). */
function frameOf(xid) {
  const w = windowInfo(xid);
  const m = x('xprop', ['-id', String(xid), '_NET_FRAME_EXTENTS']).match(/= (\d+), (\d+), (\d+), (\d+)/);
  const [left, right, top, bottom] = m ? m.slice(1).map(Number) : [0, 0, 0, 0];
  return { mapped: w.mapped, framed: !!m, left: w.x - left, top: w.y - top, right: w.x + w.width + right, bottom: w.y + w.height + bottom };
}

const assertInside = (frame, screen) => {
  assert.ok(frame.framed, 'the window manager frames the studio');
  assert.ok(frame.left >= 0 && frame.top >= 0, `frame starts on the screen: ${JSON.stringify(frame)}`);
  assert.ok(frame.right <= screen.width && frame.bottom <= screen.height, `frame ends on the screen ${JSON.stringify(screen)}: ${JSON.stringify(frame)}`);
};

test('the studio, placed at a cursor in the bottom-right corner, keeps its whole frame on the monitor', async () => {
  const screen = screenSize();
  // Where the window would spill over if the frame were not counted.
  const corner = () => x('xdotool', ['mousemove', String(screen.width - 10), String(screen.height - 10)]);
  const pushedIntoCorner = (f) => f.mapped && f.framed && f.right >= screen.width - 20 && f.bottom >= screen.height - 20;

  corner();
  app = await startApp();
  const xid = await app.xid('preference');
  // The studio places itself when its page starts.
  assertInside(await waitFor(() => pushedIntoCorner(frameOf(xid)) && frameOf(xid), { what: 'the studio placed at the corner' }), screen);

  // Hidden, then shown again by its shortcut at the same corner.
  await waitFor(async () => (await app.invoke('preference', 'plugin:global-shortcut|is_registered', { shortcut: 'Alt+X' })).value === true, {
    what: 'the studio shortcut registered',
  });
  await app.invoke('preference', 'plugin:mor-window|hide_window');
  await waitFor(() => !windowInfo(xid).mapped, { what: 'the studio hidden' });
  x('xdotool', ['mousemove', '100', '100']);
  corner();
  x('xdotool', ['key', '--clearmodifiers', 'alt+x']);
  assertInside(await waitFor(() => pushedIntoCorner(frameOf(xid)) && frameOf(xid), { what: 'the studio shown at the corner' }), screen);
});

const activeWindow = () => Number(x('xprop', ['-root', '_NET_ACTIVE_WINDOW']).match(/# (0x[0-9a-f]+)/)?.[1]);

test('the panel opens by its shortcut at the pointer, kept on the monitor, with the focus, and the shortcut hides it again', async () => {
  const screen = screenSize();
  app ??= await startApp();
  const main = await app.xid('main');
  await waitFor(async () => (await app.invoke('main', 'plugin:global-shortcut|is_registered', { shortcut: 'Alt+V' })).value === true, {
    what: 'the panel shortcut registered',
  });
  const cases = [
    { what: 'at the pointer', pointer: [200, 150], spot: (f) => f.left === 200 && f.top === 150 },
    { what: 'in the corner', pointer: [screen.width - 10, screen.height - 10], spot: (f) => f.right >= screen.width - 20 && f.bottom >= screen.height - 20 },
  ];
  for (const c of cases) {
    await waitFor(() => !windowInfo(main).mapped, { what: `the panel hidden before it opens ${c.what}` });
    x('xdotool', ['mousemove', ...c.pointer.map(String)]);
    x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
    let seen;
    const frame = await waitFor(() => {
      const f = frameOf(main);
      seen = { ...f, active: activeWindow(), main };
      return f.mapped && f.framed && c.spot(f) && seen.active === main && f;
    }, { what: `the panel shown ${c.what} with the focus` }).catch((e) => {
      throw new Error(`${e.message}; last seen ${JSON.stringify(seen)}`);
    });
    assertInside(frame, screen);
    x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
  }
  await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden by its shortcut' });
});

test('the panel hidden and shown again in quick succession stays shown', async () => {
  app ??= await startApp();
  const main = await app.xid('main');
  await waitFor(async () => (await app.invoke('main', 'plugin:global-shortcut|is_registered', { shortcut: 'Alt+V' })).value === true, {
    what: 'the panel shortcut registered',
  });
  for (let round = 0; round < 4; round++) {
    await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden' });
    x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
    await waitFor(() => windowInfo(main).mapped && activeWindow() === main, { what: 'the panel shown with the focus' });
    // Hidden, then shown again before the page has answered the loss of focus.
    x('xdotool', ['key', '--clearmodifiers', '--delay', '30', 'alt+v', 'alt+v']);
    await waitFor(() => windowInfo(main).mapped && activeWindow() === main, { what: `the panel shown again, round ${round}` });
    // The page answers a loss of focus within a few hundred ms; nothing is to come.
    await sleep(700);
    assert.ok(windowInfo(main).mapped, `the panel still shown, round ${round}`);
    x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
  }

  // Shown again while it has the focus, the panel still hides once another window takes it.
  await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden' });
  x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
  await waitFor(() => windowInfo(main).mapped && activeWindow() === main, { what: 'the panel shown with the focus' });
  await app.invoke('main', 'plugin:mor-window|show_window');
  await app.invoke('preference', 'plugin:mor-window|show_window');
  await waitFor(() => !windowInfo(main).mapped, { what: 'the panel hidden once the studio took the focus' });
});

// A program of its own, with copies to scroll through: more time than the others.
nodeTest('with the position "remember", the shortcut shows the panel where it was and leaves its list where it was scrolled', { timeout: 180000 }, async () => {
  // The shortcut can be held by one program on the display at a time.
  await app?.stop();
  app = undefined;
  const profile = makeProfile({ store: { clipboardStore: { window: { style: 'float', position: 'remember', backTop: true } } } });
  const kit = clipboardKit('remember', () => profile);
  const own = await startApp({ profile });
  try {
    const main = await own.xid('main');
    await waitFor(async () => (await own.invoke('main', 'plugin:global-shortcut|is_registered', { shortcut: 'Alt+V' })).value === true, {
      what: 'the panel shortcut registered',
    });
    for (let i = 0; i < 8; i++) {
      kit.xclip('UTF8_STRING', `remembered entry ${i}`);
      await kit.waitRow(`value = ${q(`remembered entry ${i}`)}`, `entry ${i}`);
    }
    const press = async (what) => {
      const before = windowInfo(main).mapped;
      x('xdotool', ['key', '--clearmodifiers', 'alt+v']);
      await waitFor(() => windowInfo(main).mapped !== before, { what });
    };
    await press('the panel shown');
    const scrolled = await waitFor(
      () =>
        own.call(
          'main',
          `const l = document.querySelector('[data-testid="history-list"]');
           if (document.querySelectorAll('[data-entry-id]').length < 3) return false;
           l.scrollTop = l.scrollHeight;
           return l.scrollTop > 0 && l.scrollTop;`,
        ),
      { what: 'the list scrolled down' },
    );
    const placed = windowInfo(main);
    await press('the panel hidden');
    x('xdotool', ['mousemove', '300', '250']);
    // A frame painted once the page is visible again: a task after its first animation frame.
    await own.call(
      'main',
      `window.__shownPainted = false;
       document.addEventListener('visibilitychange', function shown() {
         if (document.visibilityState !== 'visible') return;
         document.removeEventListener('visibilitychange', shown);
         requestAnimationFrame(() => setTimeout(() => { window.__shownPainted = true; }, 0));
       });
       return true;`,
    );
    await press('the panel shown again');
    // A back-to-top would have been heard before the panel's frame was painted.
    await waitFor(() => own.call('main', 'return window.__shownPainted'), { what: 'the shown panel painted' });
    assert.equal(await own.call('main', `return document.querySelector('[data-testid="history-list"]').scrollTop`), scrolled);
    const shown = windowInfo(main);
    assert.deepEqual([shown.x, shown.y], [placed.x, placed.y]);
  } finally {
    kit.end();
    await own.stop();
  }
});
