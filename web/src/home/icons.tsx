// Small line icons of the home screen.

interface IconProps {
  className?: string
  'aria-label'?: string
}

function Svg({ className, children, label, fill = 'none' }: { className?: string; children: React.ReactNode; label?: string; fill?: string }) {
  return (
    <svg
      viewBox="0 0 24 24"
      fill={fill}
      stroke="currentColor"
      strokeWidth={1.8}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={className}
      role={label ? 'img' : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
    >
      {children}
    </svg>
  )
}

export const FolderIcon = ({ className, ...rest }: IconProps) => (
  <Svg className={className} label={rest['aria-label']}>
    <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
  </Svg>
)

export const TagIcon = ({ className, ...rest }: IconProps) => (
  <Svg className={className} label={rest['aria-label']}>
    <path d="M3 12V4a1 1 0 0 1 1-1h8l9 9-9 9z" />
    <circle cx="7.5" cy="7.5" r="1.5" />
  </Svg>
)

export const NotebookIcon = ({ className, ...rest }: IconProps) => (
  <Svg className={className} label={rest['aria-label']}>
    <path d="M6 3h12a1 1 0 0 1 1 1v16a1 1 0 0 1-1 1H6a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z" />
    <path d="M8 3v18M11 8h5M11 12h5" />
  </Svg>
)

export const StarIcon = ({ className, filled, ...rest }: IconProps & { filled?: boolean }) => (
  <Svg className={className} label={rest['aria-label']} fill={filled ? 'currentColor' : 'none'}>
    <path d="M12 3l2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1-4.4-4.3 6.1-.9z" />
  </Svg>
)

export const RefreshIcon = ({ className }: IconProps) => (
  <Svg className={className}>
    <path d="M20 11a8 8 0 1 0-2.3 5.7M20 5v6h-6" />
  </Svg>
)

export const GridIcon = ({ className }: IconProps) => (
  <Svg className={className}>
    <rect x="4" y="4" width="6.5" height="6.5" rx="1" />
    <rect x="13.5" y="4" width="6.5" height="6.5" rx="1" />
    <rect x="4" y="13.5" width="6.5" height="6.5" rx="1" />
    <rect x="13.5" y="13.5" width="6.5" height="6.5" rx="1" />
  </Svg>
)

export const GraphIcon = ({ className }: IconProps) => (
  <Svg className={className}>
    <circle cx="6" cy="6" r="2.5" />
    <circle cx="18" cy="8" r="2.5" />
    <circle cx="10" cy="18" r="2.5" />
    <path d="M8.3 7l7.3.7M7 8.3l2.2 7.4M16.5 10l-4.8 6" />
  </Svg>
)

export const PinIcon = ({ className, filled, ...rest }: IconProps & { filled?: boolean }) => (
  <Svg className={className} label={rest['aria-label']} fill={filled ? 'currentColor' : 'none'}>
    <path d="M9 4h6l-1 6 4 4H6l4-4zM12 14v7" />
  </Svg>
)

export const PageIcon = ({ className, ...rest }: IconProps) => (
  <Svg className={className} label={rest['aria-label']}>
    <path d="M6 3h8l4 4v14H6z" />
    <path d="M14 3v4h4M9 12h6M9 16h6" />
  </Svg>
)

export const PlusIcon = ({ className, ...rest }: IconProps) => (
  <Svg className={className} label={rest['aria-label']}>
    <path d="M12 5v14M5 12h14" />
  </Svg>
)

export const PencilIcon = ({ className, ...rest }: IconProps) => (
  <Svg className={className} label={rest['aria-label']}>
    <path d="M4 20h4L19 9l-4-4L4 16z" />
  </Svg>
)
