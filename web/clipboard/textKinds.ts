// What a copied text or file name looks like: an e-mail address, a colour, an image file.

const EMAIL = /^[A-Za-z0-9\u4e00-\u9fa5]+@[a-zA-Z0-9_-]+(\.[a-zA-Z0-9_-]+)+$/;

export function isEmail(text: string): boolean {
  return EMAIL.test(text);
}

// Words CSS accepts as colours that are no colour of their own.
const NOT_COLORS = new Set([
  'none', 'currentColor', '-moz-initial', 'inherit', 'initial', 'revert', 'revert-layer', 'unset',
  'ActiveBorder', 'ActiveCaption', 'AppWorkspace', 'Background', 'ButtonFace', 'ButtonHighlight',
  'ButtonShadow', 'ButtonText', 'CaptionText', 'GrayText', 'Highlight', 'HighlightText', 'InactiveBorder',
  'InactiveCaption', 'InactiveCaptionText', 'InfoBackground', 'InfoText', 'Menu', 'MenuText', 'Scrollbar',
  'ThreeDDarkShadow', 'ThreeDFace', 'ThreeDHighlight', 'ThreeDLightShadow', 'ThreeDShadow', 'Window',
  'WindowFrame', 'WindowText',
]);

// Longer than any colour or gradient one writes; the style engine would
// parse all of a copied megabyte, twice, for nothing.
const MAX_COLOR_LENGTH = 4096;

export function isColor(text: string): boolean {
  if (text.length > MAX_COLOR_LENGTH || NOT_COLORS.has(text)) return false;
  // Never let a copied text make the style engine fetch anything.
  if (text.includes('url')) return false;
  if (typeof document === 'undefined') return false;
  const style = document.createElement('div').style;
  style.backgroundColor = text;
  style.backgroundImage = text;
  return style.backgroundColor !== '' || style.backgroundImage !== '';
}

const IMAGE_FILE = /\.(jpe?g|png|webp|avif|gif|svg|bmp|ico|tiff?|heic|apng)$/i;

export function isImageFile(name: string): boolean {
  return IMAGE_FILE.test(name);
}
