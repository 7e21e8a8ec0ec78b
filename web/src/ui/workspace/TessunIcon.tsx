import tessunImg from '../assets/tessun.png'

/// The application's logo.
export function TessunIcon({ size = 20 }: { size?: number }) {
  return <img src={tessunImg} width={size} height={size} alt="테순" draggable={false} />
}
