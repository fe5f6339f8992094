// What Escape meets before the window: an open dialog or pop-up closes on
// it, and the window must then stay shown.

/** Whether a dialog is on screen (the kit hears Escape on the window too). */
export function hasOpenDialog(root: Pick<ParentNode, 'querySelectorAll'> = document): boolean {
  return [...root.querySelectorAll<HTMLElement>('.ant-modal-wrap')].some((wrap) => wrap.style.display !== 'none');
}

// The kit's pop-ups, each hidden by its class with "-hidden" appended once closed.
const KIT_POPUPS = ['ant-dropdown', 'ant-select-dropdown', 'ant-popover', 'ant-picker-dropdown', 'ant-cascader-dropdown'];

/** A page's own floating panel carries this attribute while it is open, and closes itself on Escape. */
export const POPUP_MARK = 'data-popup';

/** Whether one of the kit's pop-ups (a drop-down menu, a select's list) is open; the kit closes it itself. */
export function hasOpenKitPopup(root: Pick<ParentNode, 'querySelectorAll'> = document): boolean {
  return KIT_POPUPS.some((name) =>
    [...root.querySelectorAll<HTMLElement>(`.${name}`)].some((el) => !el.classList.contains(`${name}-hidden`) && el.style.display !== 'none'),
  );
}

/** Whether any pop-up is open: the kit's, or a page's own marked panel. */
export function hasOpenPopup(root: Pick<ParentNode, 'querySelectorAll'> = document): boolean {
  return hasOpenKitPopup(root) || root.querySelectorAll(`[${POPUP_MARK}]`).length > 0;
}
