// Sign-in, the session and the AI service client, for the rest of the front end.
export * from './session';
export * from './responseLog';
export * from './aiClient';
export { performLogin } from './login';
export { useAuth } from './useAuth';
export { LogoutButton } from './LogoutButton';
export { loginPageUrl, registerPageUrl, forgotPasswordPageUrl } from './addresses';
export { exposeForTests } from './testHooks';
export { SupportButton } from './SupportButton';
export { UserMenu } from './UserMenu';
export { AuthOverlay } from './AuthOverlay';
export { AIServiceSettings } from './AIServiceSettings';
export * from './aiReply';
