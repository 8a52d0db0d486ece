// Titles with the letters a query matched shown in bold, for the menus that find pages by name.

/** The title with its matched letters in bold: one element per run, not per letter. */
export function Highlighted({ text, marks }: { text: string; marks: number[] }) {
  if (!marks.length) return <>{text}</>
  const bold = new Set(marks)
  const chars = [...text]
  const runs: { bold: boolean; text: string }[] = []
  chars.forEach((c, i) => {
    const last = runs[runs.length - 1]
    if (last && last.bold === bold.has(i)) last.text += c
    else runs.push({ bold: bold.has(i), text: c })
  })
  return (
    <>
      {runs.map((run, i) =>
        run.bold ? (
          <b key={i} className="text-accent-600 dark:text-accent-400">
            {run.text}
          </b>
        ) : (
          run.text
        ),
      )}
    </>
  )
}
