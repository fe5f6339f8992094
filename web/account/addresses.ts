// The maker's pages that the sign-in screens open, below the web-site setting.
import { serviceAddresses } from '../platform/settings';

const site = () => serviceAddresses().websiteUrl;

export const loginPageUrl = (): string => `${site()}/login`;
export const registerPageUrl = (): string => `${site()}/register/`;
// The password reset exists on the Hebrew page only.
export const forgotPasswordPageUrl = (): string => `${site()}/he/login/?action=forgot_password`;
