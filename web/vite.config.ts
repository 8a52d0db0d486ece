/// <reference types="vitest/config" />
import { defineConfig } from 'vite'
import react from '@vitejs/plugin-react'
import tailwindcss from '@tailwindcss/vite'

// The built page is compiled into the executable and served by its loopback server,
// whose Content-Security-Policy allows only the page's own files: nothing may be inline.
export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // Fonts and images stay files of their own rather than data: URLs inside the CSS.
    assetsInlineLimit: 0,
    // The heavy modules (PDF engine, editor) are large by nature and load on first use.
    chunkSizeWarningLimit: 4096,
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}'],
    environment: 'jsdom',
  },
})
