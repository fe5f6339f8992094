// The account's screens that only the studio shows: loaded with its window,
// never in the start script every window runs.
export { SupportButton } from './SupportButton';
export { UserMenu } from './UserMenu';
export { AuthOverlay } from './AuthOverlay';
export { AIServiceSettings } from './AIServiceSettings';
