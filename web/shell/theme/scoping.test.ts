// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';

// Each feature's style sheets and sources, by path below web/ ("agent/agent.css").
const below = (files: Record<string, string>) => Object.fromEntries(Object.entries(files).map(([p, text]) => [p.slice(6), text]));
const SHEETS = below(import.meta.glob<string>(['../../*/**/*.css', '!../../shell/**', '!../../node_modules/**', '!../../dist/**'], { query: '?raw', import: 'default', eager: true }));
const SOURCES = below(import.meta.glob<string>(['../../*/**/*.tsx', '../../*/**/*.ts', '!../../**/*.test.*', '!../../node_modules/**', '!../../dist/**'], { query: '?raw', import: 'default', eager: true }));

// The classes that scope a feature's rules: its pages' and windows' roots and
// the dialogs it opens outside them. One ending in "-" stands for every class
// that begins with it.
const SCOPES: Record<string, string[]> = {
  agent: ['agent-page', 'workspace-page'],
  clipboard: ['html-view'],
  dashboard: ['home-container', 'memory-page'],
  documents: ['documents-page'],
  prompts: ['prompt-pages', 'prompt-modal', 'prompt-tooltips', 'prompt-tools-card'],
  studio: ['preference-layout'],
};

const featureOf = (path: string) => path.split('/')[0];
const inScope = (cls: string, scope: string) => cls === scope || (scope.endsWith('-') && cls.startsWith(scope));

interface Rule {
  sheet: string;
  selector: string;
  media: string | null;
  body: string;
}

/** The style rules of a sheet, one per selector, with the media query around them. */
function rulesOf(sheet: string, css: string): Rule[] {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '');
  const rules: Rule[] = [];
  const walk = (from: number, to: number, media: string | null) => {
    let i = from;
    while (i < to) {
      const open = text.indexOf('{', i);
      if (open < 0 || open >= to) return;
      const prelude = text.slice(i, open).trim();
      let depth = 1;
      let close = open + 1;
      for (; depth > 0; close += 1) depth += text[close] === '{' ? 1 : text[close] === '}' ? -1 : 0;
      if (prelude.startsWith('@media')) walk(open + 1, close - 1, prelude.slice(6).trim());
      else if (!prelude.startsWith('@')) {
        for (const selector of prelude.split(/,(?![^(]*\))/)) rules.push({ sheet, selector: selector.trim(), media, body: text.slice(open + 1, close - 1) });
      }
      i = close;
    }
  };
  walk(0, text.length, null);
  return rules;
}

const RULES = Object.entries(SHEETS).flatMap(([sheet, css]) => rulesOf(sheet, css));
const classesOf = (selector: string) => [...selector.matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)].map((m) => m[1]);

describe("each feature's style sheets", () => {
  it('reads every sheet', () => {
    expect(Object.keys(SHEETS)).toEqual(expect.arrayContaining(['agent/workspace.css', 'prompts/prompts.css', 'studio/studio.css']));
    expect(SHEETS['prompts/prompts.css']).toContain('.response-list');
    for (const sheet of Object.keys(SHEETS)) expect(Object.keys(SCOPES)).toContain(featureOf(sheet));
  });

  it('scopes every selector under one of its own classes', () => {
    const loose = RULES.filter((r) => !classesOf(r.selector).some((c) => SCOPES[featureOf(r.sheet)].some((s) => inScope(c, s))));
    expect(loose.map((r) => `${r.sheet}: ${r.selector}`)).toEqual([]);
  });

  it('uses scope classes that no other feature uses', () => {
    const shared: string[] = [];
    for (const [feature, scopes] of Object.entries(SCOPES)) {
      for (const [path, text] of [...Object.entries(SOURCES), ...Object.entries(SHEETS)]) {
        if (featureOf(path) === feature || !Object.keys(SCOPES).includes(featureOf(path))) continue;
        // Class names as a sheet or a page sets them; a query of another
        // feature's page (a tour finding its step) styles nothing.
        const given = path.endsWith('.css') ? [text] : [...text.matchAll(/(?:className|classNames|classList\.add|el\([^,]+,\s*'[^']*')\s*[=(,]?\s*[{(]?\s*(['"`][^'"`]*['"`])/g)].map((m) => m[1]);
        const classes = given.flatMap((t) => [...t.matchAll(/[\w-]+/g)].map((m) => m[0]));
        for (const scope of scopes) if (classes.some((c) => inScope(c, scope))) shared.push(`${scope} in ${path}`);
      }
    }
    expect(shared).toEqual([]);
  });

  // The agent's workspace once turned the prompts pages' two-column grid into one.
  it.each([
    ['My Prompts', '<div class="content-wrapper"><div class="result-content prompt-pages"><div class="response-list" id="list"></div></div></div>'],
    ['the gallery', '<div class="content-wrapper"><div class="result-content prompt-pages"><div class="response-list gallery-grid grid" id="list"></div></div></div>'],
  ])('lets no other feature style the grid of %s, which has two columns from 768 px', (_page, html) => {
    document.body.className = 'prompt-pages';
    document.body.innerHTML = html;
    const list = document.getElementById('list')!;
    const matching = RULES.filter((r) => list.matches(r.selector));
    expect(matching.filter((r) => featureOf(r.sheet) !== 'prompts')).toEqual([]);
    const columns = matching.filter((r) => /grid-template-columns/.test(r.body));
    expect(columns.some((r) => r.media === '(min-width: 768px)' && /grid-template-columns:\s*1fr 1fr/.test(r.body))).toBe(true);
  });
});
