declare module 'sqlite-wasm-node' {
  export default function init(options: object): Promise<unknown>;
}
