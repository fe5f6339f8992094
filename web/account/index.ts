// Sign-in and the session, for the rest of the front end (the AI layer takes
// its token and e-mail from here); the studio's account screens are loaded
// with that window.
export * from './session';
export { performLogin } from './login';
export { useAuth } from './useAuth';
export { LogoutButton } from './LogoutButton';
export { loginPageUrl, registerPageUrl, forgotPasswordPageUrl } from './addresses';
export { exposeAccountForTests } from './testHooks';
export const loadAccountScreens = async () => import('./screens');
