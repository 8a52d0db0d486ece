// Row layout shared by the Storage and Updates sections: a label with its description beside
// a control, and the section's heading.

import type { ReactNode } from 'react'

export function SectionHeading({ children }: { children: ReactNode }) {
  return <h2 className="mb-1 text-base font-semibold text-slate-900 dark:text-slate-100">{children}</h2>
}

export function InfoRow({
  label,
  description,
  children,
  testId,
}: {
  label: string
  description: ReactNode
  children?: ReactNode
  testId?: string
}) {
  return (
    <div className="flex items-center gap-4 border-b border-slate-100 py-3 last:border-b-0 dark:border-slate-800" data-testid={testId}>
      <div className="min-w-0 flex-1">
        <div className="text-sm font-medium text-slate-900 dark:text-slate-100">{label}</div>
        <div className="mt-0.5 text-xs leading-snug text-slate-500 dark:text-slate-400">{description}</div>
      </div>
      {children !== undefined && <div className="flex shrink-0 items-center gap-2">{children}</div>}
    </div>
  )
}

export const rowButton =
  'rounded-md border border-slate-300 px-2.5 py-1 text-xs text-slate-700 hover:bg-slate-100 disabled:cursor-not-allowed disabled:opacity-50 dark:border-slate-600 dark:text-slate-200 dark:hover:bg-slate-800'
