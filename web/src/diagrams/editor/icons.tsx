// The toolbar's pictures, drawn in the current text colour.

import type { ReactNode } from 'react'

function Icon({ children }: { children: ReactNode }) {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      {children}
    </svg>
  )
}

export const icons = {
  back: (
    <Icon>
      <path d="M10 3 5 8l5 5" />
    </Icon>
  ),
  undo: (
    <Icon>
      <path d="M5 4 2 7l3 3M2 7h8a4 4 0 0 1 0 8H8" />
    </Icon>
  ),
  redo: (
    <Icon>
      <path d="m11 4 3 3-3 3M14 7H6a4 4 0 0 0 0 8h2" />
    </Icon>
  ),
  straight: (
    <Icon>
      <path d="M3 13 13 3M9 3h4v4" />
    </Icon>
  ),
  elbow: (
    <Icon>
      <path d="M2 12h6V4h6M11 1.5 14 4l-3 2.5" />
    </Icon>
  ),
  curved: (
    <Icon>
      <path d="M2 13C4 4 10 12 13 3M10 3h3v3" />
    </Icon>
  ),
  pointer: (
    <Icon>
      <path d="M4 2v11l3-3 2 4 2-1-2-4h4z" />
    </Icon>
  ),
  hand: (
    <Icon>
      <path d="M5 8V4a1 1 0 0 1 2 0v3V3a1 1 0 0 1 2 0v4V4a1 1 0 0 1 2 0v5-2a1 1 0 0 1 2 0v3a5 5 0 0 1-5 5H8a4 4 0 0 1-3.5-2L3 10a1 1 0 0 1 1.7-1z" />
    </Icon>
  ),
  minus: (
    <Icon>
      <path d="M3 8h10" />
    </Icon>
  ),
  plus: (
    <Icon>
      <path d="M3 8h10M8 3v10" />
    </Icon>
  ),
  fit: (
    <Icon>
      <path d="M2 6V2h4M10 2h4v4M14 10v4h-4M6 14H2v-4" />
    </Icon>
  ),
  arrange: (
    <Icon>
      <rect x="6" y="1.5" width="4" height="3" rx="0.5" />
      <rect x="1.5" y="11.5" width="4" height="3" rx="0.5" />
      <rect x="10.5" y="11.5" width="4" height="3" rx="0.5" />
      <path d="M8 4.5V8M3.5 11.5V8h9v3.5" />
    </Icon>
  ),
  template: (
    <Icon>
      <rect x="2" y="2" width="12" height="12" rx="1.5" />
      <path d="M2 6h12M6 6v8" />
    </Icon>
  ),
  image: (
    <Icon>
      <rect x="2" y="3" width="12" height="10" rx="1.5" />
      <circle cx="6" cy="6.5" r="1" />
      <path d="m2.5 12 4-4 3 3 2-2 2 2" />
    </Icon>
  ),
  trash: (
    <Icon>
      <path d="M3 4h10M6 4V2.5h4V4M4.5 4l.7 9.5h5.6l.7-9.5" />
    </Icon>
  ),
  palette: (
    <Icon>
      <rect x="2" y="2" width="5" height="5" rx="1" />
      <circle cx="11.5" cy="4.5" r="2.5" />
      <path d="M4.5 9 7 14H2zM9 9h5v5H9z" />
    </Icon>
  ),
  panel: (
    <Icon>
      <rect x="2" y="2" width="12" height="12" rx="1.5" />
      <path d="M10 2v12" />
    </Icon>
  ),
  swap: (
    <Icon>
      <path d="M2 5h11l-3-3M14 11H3l3 3" />
    </Icon>
  ),
}
