// The login screen's own style sheet; it is in the page only while the screen shows.
export const AUTH_OVERLAY_CSS = `
@keyframes auth-fade-in { from { opacity: 0; transform: translateY(20px); } to { opacity: 1; transform: none; } }
@keyframes auth-slide-up { from { opacity: 0; transform: translateY(40px); } to { opacity: 1; transform: none; } }
@keyframes auth-panel-in { from { opacity: 0; } to { opacity: 1; } }
.auth-overlay {
  position: fixed; inset: 0; z-index: 1000; display: flex; align-items: center; justify-content: center;
  padding: 16px; background: rgba(245, 247, 250, 0.85); backdrop-filter: blur(12px); -webkit-backdrop-filter: blur(12px);
  animation: auth-fade-in 0.4s ease-out; transition: opacity 0.3s ease-out; opacity: 1;
}
.auth-overlay.auth-dark { background: rgba(0, 0, 0, 0.8); }
.auth-overlay.fade-out { opacity: 0; }
.auth-card {
  width: 100%; max-width: 480px; border-radius: 16px; padding: 24px; text-align: center;
  background: rgba(255, 255, 255, 0.95); box-shadow: 0 24px 48px rgba(0, 0, 0, 0.15);
  animation: auth-slide-up 0.5s ease-out;
}
.auth-dark .auth-card { background: rgba(30, 30, 30, 0.95); box-shadow: 0 24px 48px rgba(0, 0, 0, 0.5); color: rgba(255, 255, 255, 0.88); }
.auth-brand { margin-bottom: 32px; }
.auth-brand-container { display: flex; flex-direction: column; align-items: center; }
.auth-logo { width: 80px; height: 80px; object-fit: contain; }
.auth-title { font-size: 28px; margin: 16px 0 4px; font-weight: 600; }
.auth-slogan { font-size: 16px; opacity: 0.65; }
.auth-form-container { width: 100%; margin-bottom: 24px; text-align: start; }
.auth-login-item { margin-bottom: 24px; }
.auth-login-item.mb-0 { margin-bottom: 0; }
/* A field's message takes the place of the space under it. */
.auth-login-item.auth-login-item-error { margin-bottom: 0; }
.auth-login-explain { color: var(--ant-color-error, #ff4d4f); font-size: 14px; line-height: 1.5714; min-height: 24px; }
.auth-status-indicator {
  display: flex; flex-direction: column; align-items: center; padding: 24px 16px; text-align: center;
  animation: auth-panel-in 0.5s;
}
.auth-status-title { font-size: 18px; margin-top: 16px; }
.auth-status-text { opacity: 0.65; margin-top: 8px; }
.auth-footer { margin-top: 24px; }
.auth-footer .auth-divider { margin: 20px 0; }
.auth-footer .auth-divider .auth-status-text { margin-top: 0; }
.auth-links { display: flex; justify-content: center; gap: 8px; }
.auth-social { display: flex; justify-content: center; gap: 24px; margin-top: 20px; }
body:has(.auth-overlay) button { transition: transform 0.2s; }
body:has(.auth-overlay) button:hover { transform: translateY(-1px); }
`;
