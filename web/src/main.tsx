import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import './index.css'
import { AppShell } from './shell/AppShell'
import { prefs } from './shell/preferences'
import { startThemeController } from './shell/theme'

// Before anything renders: the backend's preferences, then theme, accent and opacities.
if ('__DUZARER_PREFS__' in window) prefs.applyInjected(window.__DUZARER_PREFS__)
startThemeController()

// A save still waiting when the page is hidden or closed goes out at once.
window.addEventListener('pagehide', () => prefs.flush())
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') prefs.flush()
})

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppShell />
  </StrictMode>,
)
