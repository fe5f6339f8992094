import { describe, expect, it } from 'vitest';
import { placeTooltip } from './tourEngine';

const VIEW = { width: 1200, height: 800 };
const TIP = { width: 400, height: 200 };

describe('placing the tooltip', () => {
  it.each([
    // A right-to-left tooltip below its target lines up with the target's right edge; the arrow counts from the right.
    ['below, right edges aligned', { top: 100, left: 600, width: 300, height: 50 }, 'bottom', { side: 'bottom', top: 162, left: 500, arrow: 150 }],
    ['below and centred', { top: 100, left: 600, width: 300, height: 50 }, 'bottom-middle', { side: 'bottom', top: 162, left: 550, arrow: 200 }],
    ['above when there is no room below', { top: 700, left: 600, width: 300, height: 50 }, 'bottom', { side: 'top', top: 488, left: 500, arrow: 150 }],
    ['on the left side', { top: 0, left: 900, width: 300, height: 800 }, 'left', { side: 'left', top: 300, left: 488, arrow: 100 }],
    ['on the right when the left has no room', { top: 0, left: 0, width: 300, height: 800 }, 'left', { side: 'right', top: 300, left: 312, arrow: 100 }],
  ] as const)('%s', (_, target, position, expected) => {
    expect(placeTooltip(target, TIP, VIEW, position)).toEqual(expected);
  });

  it('keeps a tooltip inside the window near its edge', () => {
    const p = placeTooltip({ top: 100, left: 0, width: 100, height: 40 }, TIP, VIEW, 'bottom');
    expect(p.left).toBe(8);
  });

  // The home page's wide prompts card in the 960 × 660 studio: no side holds the tooltip whole.
  it('narrows the tooltip beside a target that leaves no side wide enough, rather than covering it', () => {
    const card = { top: 265, left: 74, width: 511, height: 203 };
    expect(placeTooltip(card, { width: 450, height: 286 }, { width: 960, height: 660 }, 'bottom')).toMatchObject({ side: 'right', left: 597, width: 355 });
    // Once narrowed it fits on that side, clear of the card.
    const p = placeTooltip(card, { width: 355, height: 360 }, { width: 960, height: 660 }, 'bottom');
    expect(p).toMatchObject({ side: 'right', left: 597 });
    expect(p.width).toBeUndefined();
  });

  it('stands in the middle without a target', () => {
    expect(placeTooltip(null, TIP, VIEW, 'bottom')).toEqual({ side: 'floating', top: 300, left: 400 });
  });
});
