// Sign-in, the session and the AI service client, for the rest of the front end;
// the studio's account screens are loaded with that window.
export * from './session';
export * from './responseLog';
export * from './aiClient';
export { performLogin } from './login';
export { useAuth } from './useAuth';
export { LogoutButton } from './LogoutButton';
export { loginPageUrl, registerPageUrl, forgotPasswordPageUrl } from './addresses';
export { exposeForTests } from './testHooks';
export * from './aiReply';
export const loadAccountScreens = async () => import('./screens');
