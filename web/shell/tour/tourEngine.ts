// A small guided-tour engine: dims the window, highlights one element per
// step and shows a right-to-left tooltip beside it. Plain DOM, no framework,
// so a tour can run over whatever page the studio shows.

export type TourPosition = 'bottom' | 'bottom-middle' | 'left' | 'auto';

export interface TourStep {
  /** CSS selector of the element the step points at. */
  element: string;
  /** The step's HTML content: its title block and one paragraph. */
  intro: string;
  position: TourPosition;
}

export interface TourLabels {
  next: string;
  back: string;
  skip: string;
  done: string;
  dontShowAgain: string;
}

/** How a tour left the screen. */
export type ExitReason = 'done' | 'skip' | 'escape' | 'stopped';

export interface TourHooks {
  /** Before a step is shown, with its target (null for a floating step). */
  onStepChange?: (target: Element | null, index: number) => void;
  /** The tour was finished from its last step. */
  onComplete?: () => void;
  /** After the tour is off the screen, however it was left. */
  onExit?: (reason: ExitReason) => void;
}

export interface TourOptions {
  labels: TourLabels;
  dimOpacity: number;
}

interface Rect {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface Placement {
  side: 'bottom' | 'top' | 'left' | 'right' | 'floating';
  top: number;
  left: number;
  /** Arrow offset from the tooltip's right edge (top/bottom sides) or top (left/right sides). */
  arrow?: number;
  /** A narrower width that lets the tooltip stand beside its target; place again once applied. */
  width?: number;
}

const GAP = 12;
const MARGIN = 8;
const HIGHLIGHT_PADDING = 6;
/** The narrowest a tooltip is made to stand beside its target rather than over it. */
const MIN_BESIDE_WIDTH = 240;

/**
 * Where the tooltip goes: on the preferred side when it fits in the
 * viewport, else on the first side that does, else in the middle.
 */
export function placeTooltip(
  target: Rect | null,
  tip: { width: number; height: number },
  viewport: { width: number; height: number },
  position: TourPosition,
): Placement {
  const centred = (): Placement => ({
    side: 'floating',
    top: Math.max(MARGIN, (viewport.height - tip.height) / 2),
    left: Math.max(MARGIN, (viewport.width - tip.width) / 2),
  });
  if (!target) return centred();
  const clampX = (x: number) => Math.min(Math.max(MARGIN, x), Math.max(MARGIN, viewport.width - tip.width - MARGIN));
  const clampY = (y: number) => Math.min(Math.max(MARGIN, y), Math.max(MARGIN, viewport.height - tip.height - MARGIN));
  const below = target.top + target.height + GAP;
  const above = target.top - GAP - tip.height;
  const midX = target.left + target.width / 2;
  // Right-to-left: a tooltip above or below lines up with the target's right edge unless centred.
  const horizontal = (middle: boolean) => clampX(middle ? midX - tip.width / 2 : target.left + target.width - tip.width);
  const arrowFromRight = (left: number) => Math.min(Math.max(10, left + tip.width - midX), tip.width - 10);
  const candidates: Record<Exclude<Placement['side'], 'floating'>, () => Placement | null> = {
    bottom: () => {
      if (below + tip.height > viewport.height - MARGIN) return null;
      const left = horizontal(position === 'bottom-middle');
      return { side: 'bottom', top: below, left, arrow: arrowFromRight(left) };
    },
    top: () => {
      if (above < MARGIN) return null;
      const left = horizontal(position === 'bottom-middle');
      return { side: 'top', top: above, left, arrow: arrowFromRight(left) };
    },
    left: () => {
      const left = target.left - GAP - tip.width;
      if (left < MARGIN) return null;
      const top = clampY(target.top + target.height / 2 - tip.height / 2);
      return { side: 'left', top, left, arrow: Math.min(Math.max(10, target.top + target.height / 2 - top), tip.height - 10) };
    },
    right: () => {
      const left = target.left + target.width + GAP;
      if (left + tip.width > viewport.width - MARGIN) return null;
      const top = clampY(target.top + target.height / 2 - tip.height / 2);
      return { side: 'right', top, left, arrow: Math.min(Math.max(10, target.top + target.height / 2 - top), tip.height - 10) };
    },
  };
  const preferred: keyof typeof candidates | null = position === 'left' ? 'left' : position === 'auto' ? null : 'bottom';
  const order = (['bottom', 'top', 'left', 'right'] as const).filter((s) => s !== preferred);
  for (const side of preferred ? [preferred, ...order] : order) {
    const p = candidates[side]();
    if (p) return p;
  }
  // No side holds the tooltip as it is: beside the target, narrowed to the wider side's room.
  const roomLeft = target.left - GAP - MARGIN;
  const roomRight = viewport.width - MARGIN - (target.left + target.width + GAP);
  const room = Math.max(roomLeft, roomRight);
  if (room >= MIN_BESIDE_WIDTH && room < tip.width) {
    const side = roomRight >= roomLeft ? 'right' : 'left';
    const left = side === 'right' ? target.left + target.width + GAP : target.left - GAP - room;
    return { side, top: clampY(target.top + target.height / 2 - tip.height / 2), left, width: room };
  }
  // A target taller than the window: below its top edge, over the target.
  const inside = clampY(Math.max(target.top, 0) + GAP);
  return { side: 'bottom', top: inside, left: horizontal(true), arrow: undefined };
}

const el = <K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, className: string): HTMLElementTagNameMap[K] => {
  const e = doc.createElement(tag);
  e.className = className;
  return e;
};

export class Tour {
  private steps: TourStep[] = [];
  private targets: (Element | null)[] = [];
  private index = -1;
  private hooks: TourHooks = {};
  private options: TourOptions;
  private root: HTMLElement | null = null;
  private parts!: {
    blockers: HTMLElement[];
    highlight: HTMLElement;
    tooltip: HTMLElement;
    arrow: HTMLElement;
    body: HTMLElement;
    box: HTMLElement;
    check: HTMLInputElement;
    dots: HTMLElement;
    back: HTMLButtonElement;
    next: HTMLButtonElement;
    skip: HTMLButtonElement;
  };
  private exitChecked = false;
  /** Where each box the tour scrolled stood before it, to put back when the tour ends. */
  private scrolled = new Map<Element, { top: number; left: number }>();
  private readonly onKey = (e: KeyboardEvent) => this.handleKey(e);
  private readonly onLayout = () => this.layout();

  constructor(private readonly doc: Document = document) {
    this.options = {
      dimOpacity: 0.65,
      labels: { next: 'Next', back: 'Back', skip: 'Skip', done: 'Done', dontShowAgain: "Don't show again" },
    };
  }

  setOptions(options: Partial<TourOptions>): this {
    this.options = { ...this.options, ...options };
    return this;
  }

  setSteps(steps: TourStep[]): this {
    this.steps = steps;
    return this;
  }

  setHooks(hooks: TourHooks): this {
    this.hooks = hooks;
    return this;
  }

  get isActive(): boolean {
    return this.root !== null;
  }

  get currentStep(): number {
    return this.index;
  }

  /** Whether the don't-show-again box is ticked (or was, when the tour was left). */
  get dontShowAgainChecked(): boolean {
    return this.root ? this.parts.check.checked : this.exitChecked;
  }

  /** Shows the don't-show-again box on the current step or hides it. */
  setDontShowAgainVisible(visible: boolean): void {
    if (this.root) this.parts.box.hidden = !visible;
  }

  /** Binds every step to its target, once, and shows the first one. */
  start(): void {
    if (this.root || this.steps.length === 0) return;
    this.targets = this.steps.map((s) => {
      try {
        return this.doc.querySelector(s.element);
      } catch {
        return null;
      }
    });
    this.build();
    const view = this.doc.defaultView;
    view?.addEventListener('keydown', this.onKey, true);
    view?.addEventListener('resize', this.onLayout);
    view?.addEventListener('scroll', this.onLayout, true);
    this.goTo(0);
  }

  goTo(index: number): void {
    if (!this.root || index < 0 || index >= this.steps.length) return;
    this.index = index;
    const target = this.targets[index];
    const { body, box, check, dots, back, next, tooltip } = this.parts;
    box.hidden = true;
    check.checked = check.checked && index === this.steps.length - 1;
    this.hooks.onStepChange?.(target, index);
    if (!this.root) return;
    if (target) this.reveal(target);
    body.innerHTML = this.steps[index].intro;
    const last = index === this.steps.length - 1;
    next.textContent = last ? this.options.labels.done : this.options.labels.next;
    next.classList.toggle('tervox-tour-done', last);
    back.disabled = index === 0;
    dots.querySelectorAll('button').forEach((d, i) => {
      d.classList.toggle('active', i === index);
      d.setAttribute('aria-current', i === index ? 'step' : 'false');
    });
    // Restart the fade for every step.
    tooltip.classList.remove('tervox-tour-fade');
    void tooltip.offsetWidth;
    tooltip.classList.add('tervox-tour-fade');
    this.layout();
    next.focus();
  }

  next(): void {
    if (!this.root) return;
    if (this.index >= this.steps.length - 1) {
      this.hooks.onComplete?.();
      this.exit('done');
    } else this.goTo(this.index + 1);
  }

  back(): void {
    if (this.index > 0) this.goTo(this.index - 1);
  }

  /** Takes the tour off the screen. */
  exit(reason: ExitReason = 'stopped'): void {
    if (!this.root) return;
    const view = this.doc.defaultView;
    view?.removeEventListener('keydown', this.onKey, true);
    view?.removeEventListener('resize', this.onLayout);
    view?.removeEventListener('scroll', this.onLayout, true);
    // Read before the box leaves the document.
    const hooks = this.hooks;
    this.exitChecked = this.parts.check.checked;
    this.root.remove();
    this.root = null;
    // A step's target brought into view scrolls every box around it, even
    // ones that never scroll otherwise, and would leave the page's title
    // under the header.
    for (const [box, { top, left }] of this.scrolled) {
      box.scrollTop = top;
      box.scrollLeft = left;
    }
    this.scrolled.clear();
    hooks.onExit?.(reason);
  }

  private handleKey(e: KeyboardEvent): void {
    if (!this.root) return;
    const focused = this.doc.activeElement;
    const inTooltip = focused instanceof Element && this.parts.tooltip.contains(focused);
    // Typing in a highlighted field keeps its arrows and Enter; Escape still ends the tour.
    const editing = !inTooltip && focused instanceof HTMLElement &&
      (focused.isContentEditable || focused.matches('input, textarea, select'));
    if (editing && e.key !== 'Escape') return;
    switch (e.key) {
      case 'Escape':
        // The tour's own key: the window must not also hide.
        e.preventDefault();
        e.stopPropagation();
        this.exit('escape');
        return;
      case 'ArrowLeft':
        e.preventDefault();
        e.stopPropagation();
        this.back();
        return;
      case 'ArrowRight':
        e.preventDefault();
        e.stopPropagation();
        this.next();
        return;
      case 'Enter':
        // A focused control of the tooltip (Back, skip, a dot, the box) takes its own Enter.
        if (inTooltip && focused !== this.parts.next) return;
        e.preventDefault();
        e.stopPropagation();
        this.next();
        return;
    }
  }

  private reveal(target: Element): void {
    const r = target.getBoundingClientRect();
    const view = this.doc.defaultView;
    const h = view?.innerHeight ?? 0;
    const w = view?.innerWidth ?? 0;
    const visible = r.top >= 0 && r.left >= 0 && r.bottom <= h && r.right <= w;
    if (visible || typeof target.scrollIntoView !== 'function') return;
    for (let box = target.parentElement; box; box = box.parentElement) {
      if (!this.scrolled.has(box)) this.scrolled.set(box, { top: box.scrollTop, left: box.scrollLeft });
    }
    target.scrollIntoView({ block: 'center', inline: 'nearest' });
  }

  private build(): void {
    const d = this.doc;
    const root = el(d, 'div', 'tervox-tour');
    root.style.setProperty('--tervox-tour-dim', String(this.options.dimOpacity));
    // Four transparent blockers around the highlighted element: clicks on the
    // dimmed area do nothing, the element itself stays usable.
    const blockers = [0, 1, 2, 3].map(() => {
      const b = el(d, 'div', 'tervox-tour-blocker');
      b.addEventListener('mousedown', (e) => e.preventDefault());
      return b;
    });
    const highlight = el(d, 'div', 'tervox-tour-highlight');
    const tooltip = el(d, 'div', 'tervox-tour-tooltip');
    tooltip.dir = 'rtl';
    tooltip.setAttribute('role', 'dialog');
    tooltip.setAttribute('aria-modal', 'false');
    const arrow = el(d, 'div', 'tervox-tour-arrow');
    const header = el(d, 'div', 'tervox-tour-header');
    const skip = el(d, 'button', 'tervox-tour-skip');
    skip.type = 'button';
    skip.textContent = this.options.labels.skip;
    skip.addEventListener('click', () => this.exit('skip'));
    header.append(skip);
    const body = el(d, 'div', 'tervox-tour-text');
    const box = el(d, 'label', 'tervox-tour-dont-show');
    const check = d.createElement('input');
    check.type = 'checkbox';
    box.append(check, d.createTextNode(' ' + this.options.labels.dontShowAgain));
    box.hidden = true;
    const dots = el(d, 'div', 'tervox-tour-dots');
    this.steps.forEach((_, i) => {
      const dot = el(d, 'button', 'tervox-tour-dot');
      dot.type = 'button';
      dot.setAttribute('aria-label', String(i + 1));
      dot.addEventListener('click', () => this.goTo(i));
      dots.append(dot);
    });
    const buttons = el(d, 'div', 'tervox-tour-buttons');
    const back = el(d, 'button', 'tervox-tour-back');
    back.type = 'button';
    back.textContent = this.options.labels.back;
    back.addEventListener('click', () => this.back());
    const next = el(d, 'button', 'tervox-tour-next');
    next.type = 'button';
    next.addEventListener('click', () => this.next());
    // In the right-to-left row Back stands at the right edge, Next at the left.
    buttons.append(back, next);
    tooltip.append(arrow, header, body, box, dots, buttons);
    root.append(...blockers, highlight, tooltip);
    d.body.append(root);
    this.root = root;
    this.parts = { blockers, highlight, tooltip, arrow, body, box, check, dots, back, next, skip };
  }

  private layout(): void {
    if (!this.root) return;
    const view = this.doc.defaultView;
    const vw = view?.innerWidth ?? 0;
    const vh = view?.innerHeight ?? 0;
    const target = this.targets[this.index];
    // A target that left the document since the tour started floats too.
    const live = target && target.isConnected ? target : null;
    const { blockers, highlight, tooltip, arrow } = this.parts;
    let hole: Rect | null = null;
    if (live) {
      const r = live.getBoundingClientRect();
      hole = {
        top: r.top - HIGHLIGHT_PADDING,
        left: r.left - HIGHLIGHT_PADDING,
        width: r.width + 2 * HIGHLIGHT_PADDING,
        height: r.height + 2 * HIGHLIGHT_PADDING,
      };
    }
    const place = (b: HTMLElement, top: number, left: number, width: number, height: number) =>
      Object.assign(b.style, { top: `${top}px`, left: `${left}px`, width: `${Math.max(0, width)}px`, height: `${Math.max(0, height)}px` });
    if (hole) {
      place(blockers[0], 0, 0, vw, hole.top);
      place(blockers[1], hole.top + hole.height, 0, vw, vh - hole.top - hole.height);
      place(blockers[2], hole.top, 0, hole.left, hole.height);
      place(blockers[3], hole.top, hole.left + hole.width, vw - hole.left - hole.width, hole.height);
      place(highlight, hole.top, hole.left, hole.width, hole.height);
      highlight.hidden = false;
      this.root.classList.remove('tervox-tour-floating');
    } else {
      place(blockers[0], 0, 0, vw, vh);
      [1, 2, 3].forEach((i) => place(blockers[i], 0, 0, 0, 0));
      highlight.hidden = true;
      this.root.classList.add('tervox-tour-floating');
    }
    Object.assign(tooltip.style, { width: '', minWidth: '' });
    const position = this.steps[this.index].position;
    let p = placeTooltip(hole, { width: tooltip.offsetWidth, height: tooltip.offsetHeight }, { width: vw, height: vh }, position);
    if (p.width !== undefined) {
      Object.assign(tooltip.style, { width: `${p.width}px`, minWidth: '0' });
      p = placeTooltip(hole, { width: tooltip.offsetWidth, height: tooltip.offsetHeight }, { width: vw, height: vh }, position);
    }
    Object.assign(tooltip.style, { top: `${p.top}px`, left: `${p.left}px` });
    tooltip.dataset.side = p.side;
    arrow.hidden = p.side === 'floating' || p.arrow === undefined;
    arrow.style.right = arrow.style.top = '';
    if (p.arrow !== undefined && (p.side === 'bottom' || p.side === 'top')) arrow.style.right = `${p.arrow - 6}px`;
    if (p.arrow !== undefined && (p.side === 'left' || p.side === 'right')) arrow.style.top = `${p.arrow - 6}px`;
  }
}
