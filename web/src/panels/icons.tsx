// Line icons of the panels, drawn in the current text colour.

import type { ReactNode } from 'react'
import type { ShapeVariant } from '../body'

function Icon({ children }: { children: ReactNode }) {
  return (
    <svg width={16} height={16} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={1.8} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      {children}
    </svg>
  )
}

export const ElementsIcon = () => (
  <Icon>
    <rect x="3" y="3" width="8" height="8" rx="1.5" />
    <circle cx="17" cy="7" r="4" />
    <path d="M7 14l4 7H3zM14 14h7v7h-7z" />
  </Icon>
)

export const ToolsIcon = () => (
  <Icon>
    <path d="M14.7 6.3a4 4 0 0 0-5.4 5.3L3 18v3h3l6.4-6.3a4 4 0 0 0 5.3-5.4l-2.6 2.6-2.6-.7-.7-2.6z" />
  </Icon>
)

export const DataIcon = () => (
  <Icon>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <path d="M3 9h18M3 14h18M9 9v11M15 9v11" />
  </Icon>
)

export const TableIcon = () => (
  <Icon>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <path d="M3 10h18M3 15h18M10 4v16" />
  </Icon>
)

export const DividerIcon = () => (
  <Icon>
    <path d="M3 12h18M7 7h10M7 17h10" opacity={0.45} />
    <path d="M3 12h18" />
  </Icon>
)

export const CodeIcon = () => (
  <Icon>
    <path d="m8 8-4 4 4 4M16 8l4 4-4 4M13.5 5l-3 14" />
  </Icon>
)

export const QuoteIcon = () => (
  <Icon>
    <path d="M5 18c2-1 3-3 3-6H5V6h5v6c0 4-2 6-5 7zM14 18c2-1 3-3 3-6h-3V6h5v6c0 4-2 6-5 7z" />
  </Icon>
)

export const EntityIcon = () => (
  <Icon>
    <rect x="2" y="4" width="8" height="11" rx="1" />
    <rect x="14" y="9" width="8" height="11" rx="1" />
    <path d="M2 8h8M14 13h8M10 10h4M12 8.5l2 1.5-2 1.5" />
  </Icon>
)

export const ImportIcon = () => (
  <Icon>
    <path d="M12 3v12M7 10l5 5 5-5M4 17v3h16v-3" />
  </Icon>
)

export const ExportIcon = () => (
  <Icon>
    <path d="M12 15V3M7 8l5-5 5 5M4 17v3h16v-3" />
  </Icon>
)

export const VariableIcon = () => (
  <Icon>
    <path d="M8 4H6a2 2 0 0 0-2 2v4l-2 2 2 2v4a2 2 0 0 0 2 2h2M16 4h2a2 2 0 0 1 2 2v4l2 2-2 2v4a2 2 0 0 1-2 2h-2M9 9l6 6M15 9l-6 6" />
  </Icon>
)

export const ListIcon = () => (
  <Icon>
    <path d="M9 6h11M9 12h11M9 18h11M4 6h.01M4 12h.01M4 18h.01" />
  </Icon>
)

export const SignatureIcon = () => (
  <Icon>
    <path d="M3 17c3 0 4-9 6-9s0 9 2 9 3-5 5-5 1 4 2 4 2-1 3-2M3 21h18" />
  </Icon>
)

export const ObfuscateIcon = () => (
  <Icon>
    <path d="M4 7h5M4 12h9M4 17h6M14 7h6M16 17h4" />
    <path d="m15 11 4 4M19 11l-4 4" />
  </Icon>
)

export const RedactIcon = () => (
  <Icon>
    <path d="m4 8 4 8M8 8l-4 8M10 8l4 8M14 8l-4 8M16 8l4 8M20 8l-4 8" />
  </Icon>
)

export const BarIcon = () => (
  <Icon>
    <rect x="3" y="9" width="18" height="6" rx="1" fill="currentColor" />
  </Icon>
)

export const SpreadsheetIcon = () => (
  <Icon>
    <rect x="3" y="3" width="18" height="18" rx="2" />
    <path d="M3 9h18M3 15h18M9 3v18M15 3v18" />
  </Icon>
)

export const CsvIcon = () => (
  <Icon>
    <path d="M6 3h8l4 4v14H6z" />
    <path d="M14 3v4h4M9 12h6M9 16h6M12 10v8" />
  </Icon>
)

export const TrashSmallIcon = () => (
  <Icon>
    <path d="M3 6h18M8 6V4h8v2M19 6l-1 14H6L5 6" />
  </Icon>
)

export const RefreshSmallIcon = () => (
  <Icon>
    <path d="M20 11a8 8 0 1 0-2.3 5.7M20 4v7h-7" />
  </Icon>
)

export const AddIcon = () => (
  <Icon>
    <path d="M12 5v14M5 12h14" />
  </Icon>
)

const SHAPE_PATHS: Record<ShapeVariant, ReactNode> = {
  rectangle: <rect x="3" y="6" width="18" height="12" />,
  rounded: <rect x="3" y="6" width="18" height="12" rx="3.5" />,
  pill: <rect x="2" y="7" width="20" height="10" rx="5" />,
  circle: <circle cx="12" cy="12" r="8" />,
  ellipse: <ellipse cx="12" cy="12" rx="10" ry="6.5" />,
  diamond: <path d="M12 3l9 9-9 9-9-9z" />,
  parallelogram: <path d="M7 6h14l-4 12H3z" />,
  hexagon: <path d="M7 5h10l5 7-5 7H7l-5-7z" />,
  triangle: <path d="M12 4l9 16H3z" />,
}

export const ShapeIcon = ({ variant }: { variant: ShapeVariant }) => <Icon>{SHAPE_PATHS[variant]}</Icon>
