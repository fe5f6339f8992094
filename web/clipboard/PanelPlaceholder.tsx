// The routes import the panel from here.
export { Panel } from './Panel';
