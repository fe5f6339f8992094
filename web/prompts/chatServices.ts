// The public AI chat services a prompt can be taken to; the prompt goes
// through the clipboard, never in the address.
export const CHAT_SERVICE_URLS: Record<string, string> = {
  chatgpt: 'https://chatgpt.com/',
  claude: 'https://claude.ai/new',
  gemini: 'https://gemini.google.com/app',
};

export const chatServiceUrl = (service: unknown): string =>
  (typeof service === 'string' && Object.hasOwn(CHAT_SERVICE_URLS, service) ? CHAT_SERVICE_URLS[service] : null) ??
  CHAT_SERVICE_URLS.chatgpt;
