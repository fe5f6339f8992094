// The gallery card's colours and add-button label.
export interface GalleryCardColors {
  background: string;
  border: string;
  labelBackground: string;
  labelText: string;
  author: string;
  divider: string;
}

/** The primary colour at 70 % for the category label's text. */
export function darkenedPrimary(primary: string, dark: boolean): string {
  const hex = /^#([0-9a-f]{6})$/i.exec(primary);
  if (hex) {
    const n = parseInt(hex[1], 16);
    const part = (shift: number) => Math.max(0, Math.floor(((n >> shift) & 0xff) * 0.7)).toString(16).padStart(2, '0');
    return `#${part(16)}${part(8)}${part(0)}`;
  }
  if (/^rgba?\(/i.test(primary.trim())) return dark ? '#ffffff' : '#000000';
  return dark ? '#ffffff' : '#333333';
}

/** The primary colour 60 % of the way to white: the darkened one reads at 1.7:1 on the dark label. */
export function lightenedPrimary(primary: string): string {
  const hex = /^#([0-9a-f]{6})$/i.exec(primary);
  if (!hex) return '#ffffff';
  const n = parseInt(hex[1], 16);
  const part = (shift: number) => {
    const c = (n >> shift) & 0xff;
    return Math.round(c + (255 - c) * 0.6).toString(16).padStart(2, '0');
  };
  return `#${part(16)}${part(8)}${part(0)}`;
}

export function galleryCardColors(primary: string, container: string, dark: boolean): GalleryCardColors {
  return {
    background: dark ? container : '#f7f7f7',
    border: dark ? 'rgba(255, 255, 255, 0.12)' : 'rgba(0, 0, 0, 0.08)',
    labelBackground: `${primary}${dark ? '40' : '20'}`,
    labelText: dark ? lightenedPrimary(primary) : darkenedPrimary(primary, dark),
    author: dark ? 'rgba(255, 255, 255, 0.65)' : 'rgba(0, 0, 0, 0.65)',
    divider: dark ? 'rgba(255, 255, 255, 0.06)' : 'rgba(0, 0, 0, 0.06)',
  };
}

/** Left to right the label ends with " +"; right to left it stands alone. */
export const addButtonLabel = (text: string, direction: 'ltr' | 'rtl'): string => (direction === 'ltr' ? `${text} +` : text);
