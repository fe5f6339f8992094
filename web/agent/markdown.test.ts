// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { renderMarkdown, renderedText } from './markdown';
import { isSafeAddress } from '../shell/common/sanitizer';

const dom = (html: string) => {
  const el = document.createElement('div');
  el.innerHTML = html;
  return el;
};

describe('raw HTML in an answer', () => {
  it.each([
    ['a script element', 'a <script>window.hit = 1</script> b', 'script'],
    ['a style element', '<style>body { display: none }</style>x', 'style'],
    ['a form', '<form action="https://evil.example/steal"><input name="q"></form>', 'form'],
    ['a meta refresh', '<meta http-equiv="refresh" content="0; url=https://evil.example">', 'meta'],
    ['a base element', '<base href="https://evil.example/">', 'base'],
    ['a style sheet link', '<link rel="stylesheet" href="https://evil.example/a.css">', 'link'],
    ['a frame', '<iframe src="https://evil.example"></iframe>', 'iframe'],
    ['an embedded object', '<object data="x.swf"></object><embed src="x.swf">', 'object, embed'],
  ])('drops %s', (_, md, selector) => {
    expect(dom(renderMarkdown(md)).querySelector(selector)).toBeNull();
  });

  it.each([
    ['an event handler', '<b onclick="alert(1)">x</b>', 'b', 'onclick', null],
    ['a style attribute', '<p style="position:fixed;inset:0">cover</p>', 'p', 'style', null],
    ['a remote image source', '<img src="https://tracker.example/p.gif">', 'img', 'src', null],
    ['a javascript: link', '<a href="javascript:alert(1)">x</a>', 'a', 'href', ''],
    ['a data: link', '<a href="data:text/html,<b>x</b>">x</a>', 'a', 'href', ''],
    ['a link target', '<a href="https://example.com" target="_blank">x</a>', 'a', 'target', null],
  ])('takes out %s', (_, md, selector, attribute, expected) => {
    const el = dom(renderMarkdown(md)).querySelector(selector);
    expect(el).not.toBeNull();
    expect(el!.getAttribute(attribute)).toBe(expected);
  });

  it('leaves a javascript: link written in Markdown as text', () => {
    const el = dom(renderMarkdown('[x](javascript:alert(1))'));
    expect(el.querySelector('a')).toBeNull();
    expect(el.textContent).toContain('javascript:alert(1)');
  });

  it('keeps bold text and web links', () => {
    const el = dom(renderMarkdown('<b>bold</b> and [site](https://example.com/a?b=1) and <strong>strong</strong>'));
    expect(el.querySelector('b')?.textContent).toBe('bold');
    expect(el.querySelector('strong')?.textContent).toBe('strong');
    expect(el.querySelector('a')?.getAttribute('href')).toBe('https://example.com/a?b=1');
  });
});

describe('Markdown', () => {
  it('is CommonMark: a heading, a list and bold render; tables and bare addresses do not', () => {
    const el = dom(renderMarkdown('# Title\n\n- one\n- **two**\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nsee https://example.com'));
    expect(el.querySelector('h1')?.textContent).toBe('Title');
    expect([...el.querySelectorAll('li')].map((li) => li.textContent)).toEqual(['one', 'two']);
    expect(el.querySelector('li strong')?.textContent).toBe('two');
    expect(el.querySelector('table')).toBeNull();
    expect(el.querySelector('a')).toBeNull();
  });

  it('gives the rendered text without marks, a line per block', () => {
    const el = dom(renderMarkdown('# Title\n\nA **bold** word.\n\n- one\n- two\n\n<img src="x.png">'));
    expect(renderedText(el)).toBe('Title\nA bold word.\none\ntwo');
    expect(renderedText(dom(renderMarkdown('<img src="pic.png">')))).toBe('');
  });
});

describe('addresses', () => {
  it.each([
    ['relative', 'docs/a.html', true],
    ['a fragment', '#part', true],
    ['a colon after a slash', './a:b', true],
    ['a colon after a question mark', '?q=a:b', true],
    ['https in capitals', 'HTTPS://example.com', true],
    ['mailto', 'mailto:dana@firm.example', true],
    ['xmpp', 'xmpp:dana@firm.example', true],
    ['javascript', 'javascript:alert(1)', false],
    ['vbscript', 'VBScript:x', false],
    ['data', 'data:text/html,x', false],
    ['file', 'file:///etc/passwd', false],
    ['the program\'s own scheme', 'tervox://localhost/index.html', false],
  ])('%s', (_, value, safe) => {
    expect(isSafeAddress(value)).toBe(safe);
  });
});

describe('the elements of an answer', () => {
  it.each([
    ['a form with its fields', '<form action="https://x.example"><input name="q"><button>go</button></form>', 'form, input, button', 'go'],
    ['a text area', '<textarea name="t">typed</textarea>', 'textarea', ''],
    ['a choice list', '<select><option>one</option></select>', 'select, option', ''],
    ['a field inside a field set', '<fieldset><legend>Pay</legend><label>Card <input></label></fieldset>', 'input', 'PayCard'],
    ['an unknown element', '<x-widget>w</x-widget>', 'x-widget', 'w'],
    ['an example block', '<xmp>plain words</xmp>', 'xmp', 'plain words'],
    ['a script in a drawing', '<svg><script>window.hit = 1</script><text>drawn</text></svg>', 'script', 'drawn'],
    ['page markup inside a drawing', '<svg><foreignObject><p>inner</p></foreignObject><text>drawn</text></svg>', 'foreignObject, svg p', 'drawn'],
  ])('drops %s, keeping only text a reader should see', (_, md, selector, text) => {
    const el = dom(renderMarkdown(md));
    expect(el.querySelector(selector)).toBeNull();
    expect(el.textContent!.replace(/\s+/g, ' ').trim()).toBe(text);
  });

  it.each([
    ['media players with their sources', '<video controls><source src="clip.mp4" type="video/mp4">No player</video> <audio controls src="a.ogg"></audio>', 'video source, audio[controls]'],
    ['a picture', '<picture><source srcset="a.webp"><img src="a.png" alt="a"></picture>', 'picture source, picture img'],
    ['a drawing', '<svg viewBox="0 0 10 10"><circle r="4"></circle><text>drawn</text></svg>', 'svg circle, svg text'],
    ['a formula', '<math><mi>x</mi><mo>=</mo><mn>2</mn></math>', 'math mi, math mo, math mn'],
    ['a label, a meter, a progress bar and an output', '<label>Done</label> <meter value="0.5">half</meter> <progress value="1" max="2"></progress> <output>5</output>', 'label, meter, progress, output'],
    ['a field set', '<fieldset><legend>Pay</legend>by card</fieldset>', 'fieldset legend'],
    ['an open dialog', '<dialog open>Sign in again</dialog>', 'dialog[open]'],
    ['the blocks answers are written with', '<details><summary>More</summary><p><u>u</u> <sub>2</sub> <kbd>Ctrl</kbd></p></details>\n\n<table><tr><td>cell</td></tr></table>', 'details, summary, u, sub, kbd, table td'],
  ])('keeps %s', (_, md, selectors) => {
    const el = dom(renderMarkdown(md));
    for (const selector of selectors.split(', ')) expect(el.querySelector(selector), selector).not.toBeNull();
  });

  it.each([
    ['a remote media source', '<video src="https://tracker.example/v.mp4" poster="https://tracker.example/p.png"></video>', 'video', ['src', 'poster']],
    ['a remote picture source', '<picture><source srcset="https://tracker.example/a.webp 2x"></picture>', 'source', ['srcset']],
    ['a remote image in a drawing', '<svg><image href="https://tracker.example/i.png"></image></svg>', 'image', ['href']],
  ])('takes out %s', (_, md, selector, attributes) => {
    const el = dom(renderMarkdown(md)).querySelector(selector);
    expect(el).not.toBeNull();
    for (const name of attributes) expect(el!.getAttribute(name), name).toBeNull();
  });

  it('empties a javascript: link in a drawing', () => {
    const el = dom(renderMarkdown('<svg><a href="javascript:alert(1)"><text>x</text></a></svg>')).querySelector('svg a');
    expect(el?.getAttribute('href')).toBe('');
  });
});
