/// The sources of a search card as a list of links, each named by its title or else its address.

export interface SourceLink {
  title?: string
  url?: string
}

/// Nothing when there are no sources; `className` styles the list for where it is shown.
export function SourceLinks({ sources, className }: { sources: readonly SourceLink[]; className: string }) {
  if (sources.length === 0) return null
  return (
    <ul className={className}>
      {sources.map((source, index) => (
        <li key={index}>
          <a href={source.url} target="_blank" rel="noreferrer">
            {source.title || source.url}
          </a>
        </li>
      ))}
    </ul>
  )
}
