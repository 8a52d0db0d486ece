import { useIsDark } from '../shell/theme'
import { APP_VERSION, RIGHTS_LINE } from './settingsModel'

export function AboutSection() {
  const dark = useIsDark()
  return (
    <div className="flex h-full flex-col items-center justify-center gap-2 text-center" data-testid="settings-about">
      <img src={dark ? '/img/DuzArer-dark.svg' : '/img/DuzArer.svg'} alt="Duzarer logo" className="h-20 w-20" />
      <div className="text-xl font-semibold text-slate-900 dark:text-slate-100">Duzarer</div>
      <div className="text-sm text-slate-600 dark:text-slate-300">Version {APP_VERSION}</div>
      <div className="mt-4 text-xs text-slate-500 dark:text-slate-400">{RIGHTS_LINE}</div>
    </div>
  )
}
