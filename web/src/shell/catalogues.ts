// The shared catalogues: fonts, languages and export formats.

export type FontCategory = 'Sans-serif' | 'Serif' | 'Monospace' | 'Handwriting' | 'Display' | 'System'

export interface FontEntry {
  label: string
  stack: string
  category: FontCategory
}

/** The first row is the fallback for a label not in the table. */
export const FONT_CATALOGUE: readonly FontEntry[] = [
  { label: "Inter", stack: '"Inter", system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", "Noto Sans", sans-serif', category: 'Sans-serif' },
  { label: "Roboto", stack: '"Roboto", system-ui, sans-serif', category: 'Sans-serif' },
  { label: "Open Sans", stack: '"Open Sans", system-ui, sans-serif', category: 'Sans-serif' },
  { label: "Lato", stack: '"Lato", system-ui, sans-serif', category: 'Sans-serif' },
  { label: "Montserrat", stack: '"Montserrat", system-ui, sans-serif', category: 'Sans-serif' },
  { label: "Poppins", stack: '"Poppins", system-ui, sans-serif', category: 'Sans-serif' },
  { label: "Nunito", stack: '"Nunito", system-ui, sans-serif', category: 'Sans-serif' },
  { label: "Raleway", stack: '"Raleway", system-ui, sans-serif', category: 'Sans-serif' },
  { label: "Comfortaa", stack: '"Comfortaa", system-ui, sans-serif', category: 'Sans-serif' },
  { label: "Lora", stack: '"Lora", Georgia, serif', category: 'Serif' },
  { label: "Merriweather", stack: '"Merriweather", Georgia, serif', category: 'Serif' },
  { label: "Playfair Display", stack: '"Playfair Display", Georgia, serif', category: 'Serif' },
  { label: "PT Serif", stack: '"PT Serif", Georgia, serif', category: 'Serif' },
  { label: "Source Serif 4", stack: '"Source Serif 4", Georgia, serif', category: 'Serif' },
  { label: "Libre Baskerville", stack: '"Libre Baskerville", Georgia, serif', category: 'Serif' },
  { label: "EB Garamond", stack: '"EB Garamond", Georgia, serif', category: 'Serif' },
  { label: "JetBrains Mono", stack: '"JetBrains Mono", "Cascadia Code", Consolas, ui-monospace, Menlo, "DejaVu Sans Mono", monospace', category: 'Monospace' },
  { label: "Fira Code", stack: '"Fira Code", Consolas, ui-monospace, Menlo, "DejaVu Sans Mono", monospace', category: 'Monospace' },
  { label: "Source Code Pro", stack: '"Source Code Pro", Consolas, ui-monospace, Menlo, "DejaVu Sans Mono", monospace', category: 'Monospace' },
  { label: "IBM Plex Mono", stack: '"IBM Plex Mono", Consolas, ui-monospace, Menlo, "DejaVu Sans Mono", monospace', category: 'Monospace' },
  { label: "Roboto Mono", stack: '"Roboto Mono", Consolas, ui-monospace, Menlo, "DejaVu Sans Mono", monospace', category: 'Monospace' },
  { label: "Caveat", stack: '"Caveat", cursive', category: 'Handwriting' },
  { label: "Dancing Script", stack: '"Dancing Script", cursive', category: 'Handwriting' },
  { label: "Pacifico", stack: '"Pacifico", cursive', category: 'Handwriting' },
  { label: "Satisfy", stack: '"Satisfy", cursive', category: 'Handwriting' },
  { label: "Great Vibes", stack: '"Great Vibes", cursive', category: 'Handwriting' },
  { label: "Sacramento", stack: '"Sacramento", cursive', category: 'Handwriting' },
  { label: "Shadows Into Light", stack: '"Shadows Into Light", cursive', category: 'Handwriting' },
  { label: "Bebas Neue", stack: '"Bebas Neue", Impact, sans-serif', category: 'Display' },
  { label: "Lobster", stack: '"Lobster", cursive', category: 'Display' },
  { label: "Abril Fatface", stack: '"Abril Fatface", Georgia, serif', category: 'Display' },
  { label: "Righteous", stack: '"Righteous", system-ui, sans-serif', category: 'Display' },
  { label: "System UI", stack: 'system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", "Noto Sans", sans-serif', category: 'System' },
  { label: "Georgia", stack: 'Georgia, "Times New Roman", serif', category: 'System' },
  { label: "Times New Roman", stack: '"Times New Roman", Times, serif', category: 'System' },
  { label: "Arial", stack: 'Arial, Helvetica, sans-serif', category: 'System' },
  { label: "Verdana", stack: 'Verdana, Geneva, sans-serif', category: 'System' },
  { label: "Consolas", stack: 'Consolas, "Courier New", ui-monospace, Menlo, "DejaVu Sans Mono", monospace', category: 'System' },
]

export const DEFAULT_FONT = 'Inter'

export function fontEntry(label: string): FontEntry {
  return FONT_CATALOGUE.find((f) => f.label === label) ?? FONT_CATALOGUE[0]
}

export function fontStack(label: string): string {
  return fontEntry(label).stack
}

export interface LanguageEntry {
  code: string
  label: string
}

export const LANGUAGE_CATALOGUE: readonly LanguageEntry[] = [
  { code: 'en', label: 'English (US)' },
  { code: 'en-GB', label: 'English (UK)' },
  { code: 'af', label: 'Afrikaans' },
  { code: 'sq', label: 'Albanian' },
  { code: 'ar', label: 'Arabic' },
  { code: 'hy', label: 'Armenian' },
  { code: 'az', label: 'Azerbaijani' },
  { code: 'eu', label: 'Basque' },
  { code: 'be', label: 'Belarusian' },
  { code: 'bn', label: 'Bengali' },
  { code: 'bs', label: 'Bosnian' },
  { code: 'bg', label: 'Bulgarian' },
  { code: 'ca', label: 'Catalan' },
  { code: 'zh', label: 'Chinese' },
  { code: 'hr', label: 'Croatian' },
  { code: 'cs', label: 'Czech' },
  { code: 'da', label: 'Danish' },
  { code: 'nl', label: 'Dutch' },
  { code: 'eo', label: 'Esperanto' },
  { code: 'et', label: 'Estonian' },
  { code: 'fi', label: 'Finnish' },
  { code: 'fr', label: 'French' },
  { code: 'gl', label: 'Galician' },
  { code: 'ka', label: 'Georgian' },
  { code: 'de', label: 'German' },
  { code: 'el', label: 'Greek' },
  { code: 'gu', label: 'Gujarati' },
  { code: 'he', label: 'Hebrew' },
  { code: 'hi', label: 'Hindi' },
  { code: 'hu', label: 'Hungarian' },
  { code: 'is', label: 'Icelandic' },
  { code: 'id', label: 'Indonesian' },
  { code: 'ga', label: 'Irish' },
  { code: 'it', label: 'Italian' },
  { code: 'ja', label: 'Japanese' },
  { code: 'kn', label: 'Kannada' },
  { code: 'kk', label: 'Kazakh' },
  { code: 'ko', label: 'Korean' },
  { code: 'lv', label: 'Latvian' },
  { code: 'lt', label: 'Lithuanian' },
  { code: 'mk', label: 'Macedonian' },
  { code: 'ms', label: 'Malay' },
  { code: 'ml', label: 'Malayalam' },
  { code: 'mt', label: 'Maltese' },
  { code: 'mr', label: 'Marathi' },
  { code: 'nb', label: 'Norwegian (Bokmål)' },
  { code: 'nn', label: 'Norwegian (Nynorsk)' },
  { code: 'fa', label: 'Persian' },
  { code: 'pl', label: 'Polish' },
  { code: 'pt', label: 'Portuguese' },
  { code: 'pt-BR', label: 'Portuguese (Brazil)' },
  { code: 'pa', label: 'Punjabi' },
  { code: 'ro', label: 'Romanian' },
  { code: 'ru', label: 'Russian' },
  { code: 'sr', label: 'Serbian' },
  { code: 'sk', label: 'Slovak' },
  { code: 'sl', label: 'Slovenian' },
  { code: 'es', label: 'Spanish' },
  { code: 'es-MX', label: 'Spanish (Mexico)' },
  { code: 'sw', label: 'Swahili' },
  { code: 'sv', label: 'Swedish' },
  { code: 'ta', label: 'Tamil' },
  { code: 'te', label: 'Telugu' },
  { code: 'th', label: 'Thai' },
  { code: 'tr', label: 'Turkish' },
  { code: 'uk', label: 'Ukrainian' },
  { code: 'ur', label: 'Urdu' },
  { code: 'vi', label: 'Vietnamese' },
  { code: 'cy', label: 'Welsh' },
]

export const DEFAULT_LANGUAGE = 'en'

export function languageLabel(code: string): string {
  return LANGUAGE_CATALOGUE.find((l) => l.code === code)?.label ?? code
}

export type ExportFormat = 'md' | 'pdf' | 'doc'

export const EXPORT_FORMATS: readonly { id: ExportFormat; label: string; hint: string }[] = [
  { id: 'md', label: '.md', hint: 'Markdown' },
  { id: 'pdf', label: '.pdf', hint: 'PDF' },
  { id: 'doc', label: '.doc', hint: 'Word' },
]
