// Line icons drawn in the current text colour (no emoji font is assumed on the machine).

const base = { width: 16, height: 16, viewBox: '0 0 24 24', fill: 'none', stroke: 'currentColor', strokeWidth: 2, strokeLinecap: 'round', strokeLinejoin: 'round' } as const

export const LinkIcon = () => (
  <svg {...base} aria-hidden="true">
    <path d="M10 13a5 5 0 0 0 7.5.5l3-3a5 5 0 0 0-7-7l-1.5 1.5" />
    <path d="M14 11a5 5 0 0 0-7.5-.5l-3 3a5 5 0 0 0 7 7l1.5-1.5" />
  </svg>
)

export const ImageIcon = () => (
  <svg {...base} aria-hidden="true">
    <rect x="3" y="3" width="18" height="18" rx="2" />
    <circle cx="9" cy="9" r="2" />
    <path d="m21 15-5-5L5 21" />
  </svg>
)

export const SearchIcon = () => (
  <svg {...base} aria-hidden="true">
    <circle cx="11" cy="11" r="7" />
    <path d="m21 21-4.3-4.3" />
  </svg>
)

export const HistoryIcon = () => (
  <svg {...base} aria-hidden="true">
    <path d="M3 12a9 9 0 1 0 3-6.7L3 8" />
    <path d="M3 3v5h5M12 7v5l3 2" />
  </svg>
)

export const TrashIcon = () => (
  <svg {...base} aria-hidden="true">
    <path d="M3 6h18M8 6V4h8v2M19 6l-1 14H6L5 6M10 11v6M14 11v6" />
  </svg>
)

export const DiagramIcon = () => (
  <svg {...base} aria-hidden="true">
    <rect x="3" y="3" width="8" height="6" rx="1" />
    <rect x="13" y="15" width="8" height="6" rx="1" />
    <path d="M7 9v5a2 2 0 0 0 2 2h4" />
  </svg>
)

export const MusicIcon = () => (
  <svg {...base} aria-hidden="true">
    <path d="M9 18V5l12-2v13" />
    <circle cx="6" cy="18" r="3" />
    <circle cx="18" cy="16" r="3" />
  </svg>
)

export const FilmIcon = () => (
  <svg {...base} aria-hidden="true">
    <rect x="3" y="3" width="18" height="18" rx="2" />
    <path d="M7 3v18M17 3v18M3 8h4M3 16h4M17 8h4M17 16h4" />
  </svg>
)

export const WrapIcon = () => (
  <svg {...base} aria-hidden="true">
    <path d="M3 6h18M3 12h15a3 3 0 0 1 0 6h-4M3 18h7M16 16l-2 2 2 2" />
  </svg>
)

export const EyeIcon = () => (
  <svg {...base} aria-hidden="true">
    <path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z" />
    <circle cx="12" cy="12" r="3" />
  </svg>
)

export const PencilLineIcon = () => (
  <svg {...base} aria-hidden="true">
    <path d="M4 20h4L19 9l-4-4L4 16zM13 7l4 4" />
  </svg>
)

export const ShareIcon = () => (
  <svg {...base} aria-hidden="true">
    <path d="M12 15V3M7 8l5-5 5 5M4 15v5h16v-5" />
  </svg>
)
